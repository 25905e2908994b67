"""Face detection and face mosaic end to end through velmora-invoke, on the real astronaut
portrait (tests/fixtures/faces/fetch.sh) pasted at several sizes onto face-free photo-like
backgrounds (bench/faces.py)."""
import json
import math
import pathlib
import resource
import signal
import subprocess
import sys

import pytest
from PIL import Image, ImageChops, ImageEnhance

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "bench"))
from faces import ASTRONAUT, CROP, FACE, face_scene, iou  # noqa: E402
from photos import photo  # noqa: E402


def ok(invoke, command, args):
    status, lines, stderr = invoke.run(command, json.dumps(args), timeout=120)
    assert status == 0, (lines, stderr)
    return lines[-1]["ok"], [l for l in lines if "event" in l]


def box_of(face):
    return (face["x"], face["y"], face["width"], face["height"])


@pytest.mark.parametrize("face_px", [14, 60, 400])
def test_the_real_face_is_found_at_several_sizes(invoke, tmp_path, face_px):
    scene, truth = face_scene(face_px, seed=3)
    path = tmp_path / "scene.png"
    scene.save(path)
    found, _ = ok(invoke, "face_detect_image", {"path": str(path)})
    assert (found["width"], found["height"], found["cached"]) == (*scene.size, False)
    matches = [f for f in found["faces"] if iou(box_of(f), truth) > 0.5]
    assert matches and matches[0]["confidence"] >= 0.6
    face = matches[0]
    assert len(face["landmarks"]) == 6 and abs(face["rollDeg"]) < 20
    assert face["id"].startswith("face-")


def test_a_face_free_photo_gives_no_face_and_a_repeat_comes_from_the_cache(invoke, tmp_path):
    path = tmp_path / "plain.jpg"
    photo(900, 600, 5).save(path, quality=92)
    first, _ = ok(invoke, "face_detect_image", {"path": str(path), "highRecall": None})
    assert first["faces"] == []
    session = invoke.session()
    for i, recall in enumerate([False, False, True]):
        session.stdin.write(json.dumps({"id": i, "cmd": "face_detect_image",
                                        "args": {"path": str(path), "highRecall": recall}}) + "\n")
        session.stdin.flush()
        line = json.loads(session.stdout.readline())
        assert line["ok"]["cached"] == (i == 1)
    session.stdin.close()
    session.wait(timeout=60)


def test_faint_faces_on_a_flat_backdrop_are_found_alike_on_one_thread_or_many(invoke, tmp_path):
    # Faces of 16 to 80 pixels at a fifth of their contrast on an even grey, as on a studio
    # backdrop: the empty windows may be passed over, the ones around a face may not.
    portrait = ImageEnhance.Contrast(Image.open(ASTRONAUT).convert("RGB").crop(CROP)).enhance(0.2)
    scene = Image.new("RGB", (1600, 1200), (128, 128, 128))
    truths = []
    for px, (ox, oy) in ((16, (300, 200)), (30, (900, 700)), (80, (1200, 300))):
        k = px / FACE[3]
        side = round(portrait.width * k)
        scene.paste(portrait.resize((side, side), Image.LANCZOS), (ox, oy))
        truths.append((ox + (FACE[0] - CROP[0]) * k, oy + (FACE[1] - CROP[1]) * k, FACE[2] * k, FACE[3] * k))
    path = tmp_path / "backdrop.png"
    scene.save(path)
    found, _ = ok(invoke, "face_detect_image", {"path": str(path)})
    for truth in truths:
        assert any(iou(box_of(f), truth) > 0.3 and f["confidence"] >= 0.6 for f in found["faces"]), truth
    # The same faces in the same order when the windows run one after another.
    invoke.env = dict(invoke.env, VELMORA_IMAGE_SLOTS="1")
    serial, _ = ok(invoke, "face_detect_image", {"path": str(path)})
    assert serial["faces"] == found["faces"]


def test_the_batch_reports_each_path_and_a_missing_file(invoke, tmp_path):
    shutil_copy = tmp_path / "astronaut.png"
    shutil_copy.write_bytes(ASTRONAUT.read_bytes())
    missing = str(tmp_path / "missing.png")
    items, events = ok(invoke, "face_detect_batch", {"paths": [str(shutil_copy), missing]})
    assert [e["event"] for e in events] == ["velmora://face-detect-progress"] * 2
    assert [e["payload"] for e in events] == items
    assert items[0]["detection"]["faces"][0]["confidence"] > 0.9
    assert items[1]["error"].startswith(f"cannot read {missing}: ") and items[1]["detection"] is None
    assert ok(invoke, "face_detect_batch", {"paths": []}) == ([], [])
    assert ok(invoke, "cancel_face_detect", {})[0] is False


def grown(face, pad=0.15):
    w, h = face["width"] * (1 + 2 * pad), face["height"] * (1 + 2 * pad)
    cx, cy = face["x"] + face["width"] / 2, face["y"] + face["height"] / 2
    return (math.floor(cx - w / 2), math.floor(cy - h / 2), math.ceil(cx + w / 2), math.ceil(cy + h / 2))


@pytest.mark.parametrize("style", ["mosaic", "blur", "solid", "sticker"])
def test_mosaic_covers_each_face_and_leaves_every_other_pixel_identical(invoke, tmp_path, style):
    src = tmp_path / "astronaut.png"
    src.write_bytes(ASTRONAUT.read_bytes())
    detected, _ = ok(invoke, "face_detect_image", {"path": str(src)})
    faces = [f for f in detected["faces"] if f["confidence"] >= 0.6]
    assert faces
    request = {"input": str(src), "output": str(tmp_path / "out.png"), "format": "png",
               "globalStyle": {"style": style}}
    items, events = ok(invoke, "face_mosaic_images", {"requests": [request]})
    outcome = items[0]["outcome"]
    assert outcome["regionCount"] == len(faces) and outcome["warnings"] == []
    assert events[0]["event"] == "velmora://face-mosaic-progress"
    # The portrait is opaque and stays so; compared as RGB (an RGBA box is found by alpha alone).
    assert Image.open(outcome["output"]).convert("RGBA").getextrema()[3] == (255, 255)
    before, after = Image.open(src).convert("RGB"), Image.open(outcome["output"]).convert("RGB")
    mask = Image.new("L", before.size, 0)
    for f in faces:
        x0, y0, x1, y1 = grown(f)
        m = 3 if style == "sticker" else 0  # a sticker overhangs its box on one axis
        mask.paste(255, (x0 - m, y0 - m, x1 + m, y1 + m))
        # The face box itself is covered: its middle changed.
        inner = (int(f["x"] + f["width"] * 0.3), int(f["y"] + f["height"] * 0.3),
                 int(f["x"] + f["width"] * 0.7), int(f["y"] + f["height"] * 0.7))
        assert ImageChops.difference(before.crop(inner), after.crop(inner)).getbbox() is not None
    outside = Image.composite(Image.new("RGB", before.size), ImageChops.difference(before, after), mask)
    assert outside.getbbox() is None


def test_given_regions_warnings_and_the_source_guard(invoke, tmp_path):
    rgba = Image.new("RGBA", (80, 60), (200, 10, 10, 128))
    src = tmp_path / "half.png"
    rgba.save(src)
    base = {"input": str(src), "format": "jpeg", "regions": [], "background": "#00FF00"}
    items, _ = ok(invoke, "face_mosaic_images", {"requests": [
        {**base, "output": str(tmp_path / "a.jpg")},
        {**base, "output": str(tmp_path / "." / "half.png")},
        {**base, "output": str(tmp_path / "b.png"), "format": "png", "background": "nope"},
    ]})
    assert items[0]["outcome"]["warnings"] == ["noRegionsApplied", "alphaFlattened"]
    assert items[1]["error"] == "output path must not overwrite the source image"
    assert items[2]["outcome"]["warnings"] == ["noRegionsApplied"]
    assert Image.open(tmp_path / "b.png").tobytes() == rgba.tobytes()


def test_an_unreadable_custom_sticker_fails_the_file_naming_it_once(invoke, tmp_path):
    src = tmp_path / "plain.png"
    Image.new("RGB", (40, 30), (90, 90, 90)).save(src)
    (tmp_path / "folder.png").mkdir()
    cases = [(str(tmp_path / "gone.png"), "No such file or directory"),
             (str(tmp_path / "folder.png"), "Is a directory")]
    region = {"x": 5, "y": 5, "width": 10, "height": 10, "style": "sticker"}
    items, _ = ok(invoke, "face_mosaic_images", {"requests": [
        {"input": str(src), "output": str(tmp_path / f"{i}.png"), "format": "png",
         "regions": [dict(region, customStickerPath=path)]}
        for i, (path, _) in enumerate(cases)]})
    assert [i["error"] for i in items] == [f"cannot read custom sticker {path}: {why}" for path, why in cases]


def test_huge_request_values_are_harmless(invoke, tmp_path):
    src = tmp_path / "astronaut.png"
    src.write_bytes(ASTRONAUT.read_bytes())
    big = 1.7976931348623157e308
    style = {"intensity": big, "paddingRatio": -big, "featherRatio": big, "minConfidence": -big,
             "stickerId": "", "customStickerPath": "   "}
    regions = [{"x": -big, "y": -big, "width": big, "height": big, "rollDeg": big, "style": "sticker"},
               {"x": 10, "y": 10, "width": big, "height": 40, "style": "blur"},
               {"x": 1e300, "y": 5, "width": 30, "height": 30}]
    items, _ = ok(invoke, "face_mosaic_images", {"requests": [
        {"input": str(src), "output": str(tmp_path / f"{i}.webp"), "format": "webp", "quality": q,
         "globalStyle": style, "regions": r}
        for i, (q, r) in enumerate([(0, regions), (255, None)])]})
    assert [i["error"] for i in items] == [None, None]
    assert Image.open(items[0]["outcome"]["output"]).size == (512, 512)


def test_copy_fails_cleanly_without_a_display(invoke, tmp_path):
    src = tmp_path / "astronaut.png"
    src.write_bytes(ASTRONAUT.read_bytes())
    status, lines, _ = invoke.run("face_mosaic_copy", json.dumps({"request": {"input": str(src)}}), timeout=120)
    assert status == 1 and lines[-1] == {"error": "cannot copy image: no display is available"}
    folder = tmp_path / "cache" / "app.velmora.desktop" / "face-mosaic-copy"
    assert folder.is_dir() and list(folder.iterdir()) == []
    status, lines, _ = invoke.run("face_mosaic_copy", json.dumps({"request": {"input": str(tmp_path / "no.png")}}))
    assert lines[-1]["error"].startswith("cannot read ")


def test_a_clipboard_file_that_cannot_be_written_fails_with_its_text(invoke, tmp_path):
    src = tmp_path / "plain.png"
    Image.new("RGB", (40, 30), (90, 90, 90)).save(src)

    def small_files():
        # A write past 64 bytes fails with EFBIG instead of ending the process (even as root).
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (64, 64))

    args = json.dumps({"request": {"input": str(src), "regions": []}})
    p = subprocess.run([invoke.binary, "face_mosaic_copy", args], capture_output=True, text=True, env=invoke.env,
                       timeout=120, preexec_fn=small_files)
    assert p.returncode == 1, p.stderr
    assert json.loads(p.stdout.splitlines()[-1]) == {"error": "cannot write clipboard temp png: File too large"}
    assert list((tmp_path / "cache" / "app.velmora.desktop" / "face-mosaic-copy").iterdir()) == []
