"""The object eraser end to end through one velmora-invoke session, with the generated inpainting
model (tests/fixtures/models/generate.py): it fills the masked pixels with mid grey (0.5 of 255,
128) and keeps the rest, so an erase's effect and what it leaves alone are both known."""
import pathlib

import numpy as np
from PIL import Image

from fixture_models import install_fixture_model
from session_client import Session

MODEL_FILE = "lama-fp16w.onnx"


def noisy(path, size=(640, 480), alpha=False):
    rng = np.random.default_rng(3)
    channels = 4 if alpha else 3
    pixels = rng.integers(0, 256, (size[1], size[0], channels), dtype=np.uint8)
    if alpha:
        pixels[..., 3] = 200
    Image.fromarray(pixels).save(path)
    return str(path)


def stroke(points, radius=10, mode="erase"):
    return {"mode": mode, "radius": radius, "points": points}


def test_erase_undo_redo_reset_and_export(invoke, env, tmp_path):
    install_fixture_model(env, MODEL_FILE)
    src = noisy(tmp_path / "photo.png")
    s = Session(invoke)
    loaded = s.ok("eraser_load_image", {"path": src})
    assert loaded == {"sessionId": "eraser-1", "path": src, "width": 640, "height": 480, "sourceFormat": "png",
                      "bytesIn": pathlib.Path(src).stat().st_size, "warnings": []}
    sid = loaded["sessionId"]

    empty = s.ok("eraser_apply", {"request": {"sessionId": sid, "strokes": [stroke([], 5)]}})
    assert (empty["previewPath"], empty["provider"], empty["regionsProcessed"], empty["editCount"]) == (None, None, 0, 0)

    first = s.ok("eraser_apply", {"request": {"sessionId": sid, "strokes": [stroke([[100, 100], [140, 100]])]}})
    assert (first["editCount"], first["canUndo"], first["canRedo"]) == (1, True, False)
    assert (first["provider"], first["regionsProcessed"]) == ("CPU", 1)
    preview1 = pathlib.Path(first["previewPath"])
    assert preview1.name == "eraser-1-1.png" and preview1.exists()

    # Exported at the source's size: the marked pixels filled, everything the fill cannot reach
    # (beyond the grown, feathered mark) byte for byte the source.
    out = s.ok("eraser_export", {"request": {"sessionId": sid, "format": "png", "output": str(tmp_path / "o.png")}})
    assert (out["output"], out["width"], out["height"], out["format"]) == (str(tmp_path / "o.png"), 640, 480, "png")
    before = np.asarray(Image.open(src))
    after = np.asarray(Image.open(out["output"]))
    assert after.shape == before.shape
    assert tuple(after[100, 120]) == (128, 128, 128)
    far = np.ones(before.shape[:2], bool)
    far[100 - 10 - 40:100 + 10 + 40, 100 - 10 - 40:140 + 10 + 40] = False
    assert np.array_equal(after[far], before[far])

    second = s.ok("eraser_apply", {"request": {"sessionId": sid, "strokes": [stroke([[400, 300]])]}})
    assert second["editCount"] == 2 and pathlib.Path(second["previewPath"]).name == "eraser-1-2.png"
    assert not preview1.exists()

    undone = s.ok("eraser_undo", {"sessionId": sid})
    assert (undone["editCount"], undone["canUndo"], undone["canRedo"]) == (1, True, True)
    assert pathlib.Path(undone["previewPath"]).name == "eraser-1-3.png"
    redone = s.ok("eraser_redo", {"sessionId": sid})
    assert (redone["editCount"], redone["canRedo"]) == (2, False)

    reset = s.ok("eraser_reset", {"sessionId": sid})
    assert (reset["previewPath"], reset["editCount"], reset["canUndo"], reset["canRedo"]) == (None, 0, True, False)
    assert not pathlib.Path(redone["previewPath"]).exists()
    restored = s.ok("eraser_undo", {"sessionId": sid})
    assert (restored["editCount"], restored["canRedo"]) == (2, True)
    twice = s.ok("eraser_export", {"request": {"sessionId": sid, "format": "png", "output": str(tmp_path / "o.png")}})
    assert twice["output"] == str(tmp_path / "o-2.png")
    assert tuple(np.asarray(Image.open(twice["output"]))[300, 400]) == (128, 128, 128)

    # Undo back to the loaded image: no preview remains.
    s.ok("eraser_undo", {"sessionId": sid})
    last = s.ok("eraser_undo", {"sessionId": sid})
    assert (last["previewPath"], last["provider"], last["editCount"], last["canUndo"]) == (None, None, 0, False)
    assert list((tmp_path / "cache").rglob("eraser-1-*.png")) == []
    s.close()


def test_session_ids_expiry_and_close(invoke, env, tmp_path):
    src = noisy(tmp_path / "a.png", (64, 48))
    s = Session(invoke)
    assert s.error("eraser_undo", {"sessionId": "eraser-1"}) == "no active AI Eraser image session"
    assert s.ok("eraser_load_image", {"path": src})["sessionId"] == "eraser-1"
    assert s.ok("eraser_load_image", {"path": src})["sessionId"] == "eraser-2"
    for cmd in ("eraser_undo", "eraser_redo", "eraser_reset", "eraser_copy"):
        assert s.error(cmd, {"sessionId": "eraser-1"}) == "AI Eraser session expired", cmd
    assert s.error("eraser_export", {"request": {"sessionId": "eraser-1", "format": "png",
                                                 "output": str(tmp_path / "x.png")}}) == "AI Eraser session expired"
    # The model is checked before the session.
    assert s.error("eraser_apply", {"request": {"sessionId": "eraser-1", "strokes": []}}) == \
        "AI model 'Big-LaMa' is not downloaded yet"
    install_fixture_model(env, MODEL_FILE)
    assert s.error("eraser_apply", {"request": {"sessionId": "eraser-1", "strokes": []}}) == \
        "AI Eraser session expired; please reload the image"
    assert s.ok("eraser_close_session", {"sessionId": "eraser-1"}) is None
    assert s.ok("eraser_reset", {"sessionId": "eraser-2"})["editCount"] == 0  # another id left it open
    assert s.ok("eraser_close_session", {}) is None
    assert s.error("eraser_undo", {"sessionId": "eraser-2"}) == "no active AI Eraser image session"
    assert s.ok("eraser_load_image", {"path": src})["sessionId"] == "eraser-3"
    s.close()


def test_load_warnings_and_unreadable_files(invoke, env, tmp_path):
    frames = [Image.fromarray(np.full((8, 10), i * 6000, np.uint16)) for i in range(3)]
    frames[0].save(tmp_path / "scan.tif", save_all=True, append_images=frames[1:])
    s = Session(invoke)
    loaded = s.ok("eraser_load_image", {"path": str(tmp_path / "scan.tif")})
    assert (loaded["sourceFormat"], loaded["warnings"]) == (
        "tiff", [{"code": "multiPage", "detail": "3 pages"}, {"code": "bitDepth", "detail": "16-bit"}])
    missing = tmp_path / "missing.png"
    assert s.error("eraser_load_image", {"path": str(missing)}) == f"cannot read {missing}: No such file or directory"
    # A NUL would end the path early and open "scan.tif".
    assert s.error("eraser_load_image", {"path": str(tmp_path / "scan.tif") + "\u0000x"}).endswith(
        "expected a path without NUL characters")
    assert s.ok("eraser_reset", {"sessionId": loaded["sessionId"]})["editCount"] == 0  # the failed load left it open
    s.close()


def test_overlapping_loads_leave_the_one_asked_for_last_open(invoke, env, tmp_path):
    # The large image is sent first and decodes long after the tiny one has opened.
    large = noisy(tmp_path / "large.png", (4000, 3000))
    tiny = noisy(tmp_path / "tiny.png", (8, 6))
    s = Session(invoke)
    first, second = s.together(("eraser_load_image", {"path": large}), ("eraser_load_image", {"path": tiny}))
    assert first.get("error") == "AI Eraser image load superseded by a newer load", first
    sid = second["ok"]["sessionId"]
    assert s.ok("eraser_reset", {"sessionId": sid})["width"] == 8
    s.close()


def test_copy_fails_cleanly_without_a_display_and_leaves_no_file(invoke, env, tmp_path):
    src = noisy(tmp_path / "a.png", (32, 32))
    s = Session(invoke)
    sid = s.ok("eraser_load_image", {"path": src})["sessionId"]
    assert s.error("eraser_copy", {"sessionId": sid}) == "cannot copy image: no display is available"
    assert list((tmp_path / "cache").rglob("clipboard-*")) == []
    # A file where the preview folder should be: the folder is named once, then the system's text.
    folder = tmp_path / "cache" / "app.velmora.desktop" / "eraser-preview"
    for child in folder.iterdir():
        child.unlink()
    folder.rmdir()
    folder.write_text("not a folder")
    assert s.error("eraser_copy", {"sessionId": sid}) == f"cannot create preview dir {folder}: Not a directory"
    s.close()


def test_request_errors(invoke, env, tmp_path):
    src = noisy(tmp_path / "a.png", (32, 32))
    s = Session(invoke)
    sid = s.ok("eraser_load_image", {"path": src})["sessionId"]
    cases = [
        ("eraser_apply", {"request": {"sessionId": sid}}, "missing field `strokes`"),
        ("eraser_apply", {"request": {"sessionId": sid, "strokes": [stroke([[1, 2, 3]])]}}, "invalid length 3"),
        ("eraser_apply", {"request": {"sessionId": sid, "strokes": [stroke([[1, 2]], mode="Erase")]}},
         "unknown variant `Erase`"),
        ("eraser_export", {"request": {"sessionId": sid, "format": "png", "output": "x.png", "quality": None}},
         "invalid type: null"),
        ("eraser_export", {"request": {"sessionId": sid, "format": "png", "output": "x.png", "quality": 300}},
         "invalid value"),
        ("eraser_undo", {}, "command eraser_undo missing required key sessionId"),
    ]
    for cmd, args, text in cases:
        assert text in s.error(cmd, args), (cmd, args)
    s.close()


def test_jpeg_export_flattens_onto_white_and_clamps_quality(invoke, env, tmp_path):
    src = tmp_path / "t.png"
    Image.new("RGBA", (40, 30), (0, 0, 0, 0)).save(src)
    s = Session(invoke)
    sid = s.ok("eraser_load_image", {"path": str(src)})["sessionId"]
    outs = []
    for q, name in ((100, "a.jpg"), (200, "b.jpg"), (0, "c.jpg"), (10, "d.jpg")):
        outs.append(s.ok("eraser_export", {"request": {"sessionId": sid, "format": "jpeg", "quality": q,
                                                       "output": str(tmp_path / name)}})["output"])
    data = [pathlib.Path(o).read_bytes() for o in outs]
    assert data[0] == data[1] and data[2] == data[3]
    assert Image.open(outs[0]).getpixel((5, 5)) == (255, 255, 255)
    # Overwrite asked with the source as output: written beside it, the source untouched.
    original = src.read_bytes()
    same = s.ok("eraser_export", {"request": {"sessionId": sid, "format": "png", "output": str(src), "overwrite": True}})
    assert same["output"] == str(tmp_path / "t-2.png") and src.read_bytes() == original
    s.close()
