"""Sticker outlines end to end through velmora-invoke: preparation with its previews, contour
paths, the export batch, copying and clearing. Images are made here; the cut-out model is the
generated fixture (tests/fixtures/models/generate.py) where a test needs it."""
import json
import pathlib

from PIL import Image

from fixture_models import install_fixture_model
from session_client import Session

EVENT = "velmora://outline-progress"
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def opaque(path, size=(40, 30)):
    Image.new("RGB", size, (200, 60, 40)).save(path)
    return str(path)


def sticker(path, size=(60, 50), box=(15, 10, 45, 40)):
    im = Image.new("RGBA", size, (0, 0, 0, 0))
    im.paste((30, 160, 60, 255), box)
    im.save(path)
    return str(path)


def session(invoke, calls):
    """Runs the calls in one process; answers by id."""
    s = Session(invoke)
    answers = {i: s.call(cmd, args) for i, (cmd, args) in enumerate(calls, 1)}
    s.close()
    return answers, s.events


def prepare_args(src, **extra):
    return {"request": {"input": src, "autoCutout": False, **extra}}


def test_prepare_answers_sizes_and_previews_and_is_cached_on_repeat(invoke, env, tmp_path):
    src = opaque(tmp_path / "a.png")
    answers, _ = session(invoke, [("outline_prepare", prepare_args(src)), ("outline_prepare", prepare_args(src))])
    first, second = answers[1]["ok"], answers[2]["ok"]
    assert (first["refDim"], first["padPx"], first["workWidth"], first["workHeight"]) == (40, 16, 72, 62)
    assert (first["sourceWidth"], first["sourceHeight"], first["hasSourceAlpha"], first["sourceFormat"]) == (
        40, 30, False, "png")
    assert first["bbox"] == {"x": 0, "y": 0, "width": 40, "height": 30}
    assert (first["previewWidth"], first["previewHeight"], first["maxDistancePx"]) == (72, 62, 16)
    assert first["cached"] is False and second["cached"] is True
    assert second["fgPreviewPath"] == first["fgPreviewPath"]
    assert first["fgPreviewPath"].endswith("-fg.png") and first["sdfPreviewPath"].endswith("-sdf.png")
    assert "/outline-preview/" in first["fgPreviewPath"]
    sdf = Image.open(first["sdfPreviewPath"])
    assert sdf.mode == "RGB" and sdf.size == (72, 62)
    assert sdf.getpixel((36, 31)) == (0, 0, 255)  # inside the subject
    assert sdf.getpixel((0, 0))[:2] == (255, 255)  # beyond maxDistancePx
    q = round(0.5 / 16 * 65535)  # next to the subject
    assert sdf.getpixel((15, 31))[:2] == (q >> 8, q & 255)
    fg = Image.open(first["fgPreviewPath"])
    assert fg.getpixel((0, 0))[3] == 0 and fg.getpixel((36, 31)) == (200, 60, 40, 255)


def test_contour_paths_need_the_same_preparation(invoke, tmp_path):
    src = sticker(tmp_path / "s.png")
    contour = {"input": src, "autoCutout": False, "contourOffsetRatio": 0.1}
    answers, _ = session(invoke, [
        ("outline_contour_paths", {"request": contour}),
        ("outline_prepare", prepare_args(src)),
        ("outline_contour_paths", {"request": contour}),
        ("outline_contour_paths", {"request": {**contour, "denoise": False}}),
        ("outline_contour_paths", {"request": {"input": src}}),
    ])
    assert answers[1] == {"id": 1, "error": "outline image not prepared yet"}
    loops = answers[3]["ok"]["loops"]
    assert len(loops) == 1 and len(loops[0]) >= 4
    assert all(len(p) == 2 and 0 <= p[0] <= 1 and 0 <= p[1] <= 1 for p in loops[0])
    assert answers[4]["error"] == "outline image not prepared yet"
    assert answers[5]["error"] == ("invalid args `request` for command `outline_contour_paths`: "
                                   "missing field `contourOffsetRatio`")


def test_export_batch_formats_events_and_failures(invoke, tmp_path):
    src = sticker(tmp_path / "s.png")
    plain = {"autoCutout": False}
    requests = [
        {"input": src, "output": str(tmp_path / "s.jpg"), "format": "jpeg", "config": plain},
        {"input": src, "output": str(tmp_path / "solid.jpg"), "format": "jpeg", "quality": 0,
         "config": {**plain, "backgroundMode": "solid", "backgroundColor": "#00FF00"}},
        {"input": src, "output": src, "config": plain},
    ]
    status, lines, _ = invoke.run("outline_images", json.dumps({"requests": requests}))
    items = lines[-1]["ok"]
    first = items[0]["outcome"]
    assert (tmp_path / "s.jpg").read_bytes().startswith(PNG_SIGNATURE)
    assert first["outputFormat"] == "png" and first["reusedCache"] is False
    assert first["bytesOut"] == (tmp_path / "s.jpg").stat().st_size
    solid = Image.open(tmp_path / "solid.jpg")
    assert solid.format == "JPEG" and items[1]["outcome"]["outputFormat"] == "jpeg"
    r, g, b = solid.getpixel((0, 0))
    assert g > 240 and r < 20 and b < 20
    assert items[2] == {"index": 2, "input": src, "outcome": None,
                        "error": "output path must not overwrite the source image", "cancelled": False}
    phases = [(l["payload"]["index"], l["payload"]["phase"]) for l in lines if l.get("event") == EVENT]
    assert phases == [(0, "running"), (0, "done"), (1, "running"), (1, "done"), (2, "running"), (2, "error")]


def test_whole_batch_refusals(invoke, env, tmp_path):
    src = sticker(tmp_path / "s.png")
    assert invoke.run("outline_images", json.dumps({"requests": []}))[1] == [{"ok": []}]
    requests = [{"input": src, "output": str(tmp_path / f"o{i}.png"), "config": {"autoCutout": i == 1}}
                for i in range(3)]
    status, lines, _ = invoke.run("outline_images", json.dumps({"requests": requests}))
    assert status == 1 and len(lines) == 1, "no event before the model error"
    assert "is not downloaded yet" in lines[0]["error"]
    assert not any((tmp_path / f"o{i}.png").exists() for i in range(3))
    status, lines, _ = invoke.run("outline_images", json.dumps({"requests": [{**requests[0], "quality": 256}]}))
    assert "invalid value: integer `256`" in lines[-1]["error"]


def test_auto_cutout_prepares_on_the_model(invoke, env, tmp_path):
    install_fixture_model(env, "birefnet-lite-fp16-opset19.onnx")
    im = Image.new("RGB", (64, 48), (0, 0, 0))
    im.paste((255, 255, 255), (20, 12, 44, 36))
    im.save(tmp_path / "p.jpg")
    status, lines, _ = invoke.run("outline_prepare", json.dumps({"request": {"input": str(tmp_path / "p.jpg")}}))
    answer = lines[-1]["ok"]
    # The fixture model keeps the white square (alpha 235) and drops the black (alpha 31).
    assert answer["bbox"] == {"x": 20, "y": 12, "width": 24, "height": 24} and answer["refDim"] == 24


def test_copy_fails_headless_and_leaves_no_file(invoke, env, tmp_path):
    src = sticker(tmp_path / "s.png")
    status, lines, _ = invoke.run("outline_copy", json.dumps({"request": {"input": src,
                                                                         "config": {"autoCutout": False}}}))
    assert lines[-1]["error"].startswith("cannot copy image: ")
    folder = tmp_path / "cache" / "app.velmora.desktop" / "outline-preview"
    assert folder.is_dir() and not list(folder.iterdir())


def test_clearing_previews(invoke, tmp_path):
    a, b = sticker(tmp_path / "a.png"), opaque(tmp_path / "b.png")
    s = Session(invoke)
    pa, pb = s.call("outline_prepare", prepare_args(a))["ok"], s.call("outline_prepare", prepare_args(b))["ok"]
    files = [pa["fgPreviewPath"], pa["sdfPreviewPath"], pb["fgPreviewPath"], pb["sdfPreviewPath"]]
    assert s.call("outline_clear_preview", {"paths": []})["ok"] is None
    assert all(pathlib.Path(f).exists() for f in files), "an empty list removes nothing"
    s.call("outline_clear_preview", {"paths": [b]})
    assert [pathlib.Path(f).exists() for f in files] == [True, True, False, False]
    contour = {"input": b, "autoCutout": False, "contourOffsetRatio": 0}
    assert s.call("outline_contour_paths", {"request": contour})["error"] == "outline image not prepared yet"
    assert s.call("cancel_outline")["ok"] is False
    assert s.call("outline_clear_preview", {"paths": None})["ok"] is None
    assert not any(pathlib.Path(f).exists() for f in files)
    assert s.call("outline_prepare", prepare_args(a))["ok"]["cached"] is False
    s.close()


def test_cancel_and_a_second_batch_while_one_runs(invoke, tmp_path):
    big = opaque(tmp_path / "big.png", size=(2400, 2000))
    requests = [{"input": big, "output": str(tmp_path / f"o{i}.png"), "config": {"autoCutout": False}} for i in range(4)]
    s = Session(invoke)
    second_runs = lambda e: e.get("index") == 1 and e.get("phase") == "running"
    run, second, cancel = s.interrupt("outline_images", {"requests": requests}, second_runs,
                                      ("outline_images", {"requests": requests[:1]}), ("cancel_outline", {}))
    s.close(timeout=120)
    assert second == {"id": 2, "error": "A subject outline batch is already running"}
    assert cancel["ok"] is True
    items = run["ok"]
    assert items[0]["outcome"] is not None
    assert [i["cancelled"] for i in items[2:]] == [True, True]
    assert all(i["error"] is None for i in items[1:])
    phases = [(e["index"], e["phase"]) for e in s.payloads(EVENT)]
    assert phases[-2:] == [(2, "cancelled"), (3, "cancelled")]
    assert not (tmp_path / "o2.png").exists() and not (tmp_path / "o3.png").exists()
