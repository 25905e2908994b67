"""The interactive cutout end to end through one velmora-invoke session, with the generated SAM
encoder, decoder and matting models (tests/fixtures/models/generate.py). The fixture decoder's
best candidate for a point at the origin is positive exactly on white, so a white square in the
top-left corner of a black image is what such a prompt selects."""
import base64
import io
import pathlib

import numpy as np
from PIL import Image

from fixture_models import install_fixture_model
from session_client import Session

ENCODER = "sam2.1-hiera-small-encoder-fp16.onnx"
DECODER = "sam2.1-hiera-small-decoder.onnx"
MATTE = "vitmatte-small-distinctions-646-fp16.onnx"
POINT = [{"id": "r1", "points": [{"x": 0, "y": 0, "label": 1}]}]


def square(path, size=(128, 96), side=48):
    pixels = np.zeros((size[1], size[0], 3), np.uint8)
    pixels[:side, :side] = 255
    Image.fromarray(pixels).save(path)
    return str(path)


def install_all(env):
    for name in (ENCODER, DECODER, MATTE):
        install_fixture_model(env, name)


def data_url_image(url):
    assert url.startswith("data:image/png;base64,")
    return np.asarray(Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("RGBA"))


def test_load_numbers_sessions_and_prompts_select_the_square(invoke, env, tmp_path):
    install_all(env)
    src = square(tmp_path / "a.png")
    s = Session(invoke)
    first = s.ok("cutout_load_image", {"path": src})
    assert {k: first[k] for k in ("sessionId", "path", "width", "height", "sourceFormat", "provider", "warnings")} == {
        "sessionId": "cutout-1", "path": src, "width": 128, "height": 96, "sourceFormat": "png", "provider": "CPU",
        "warnings": []}
    assert first["bytesIn"] == pathlib.Path(src).stat().st_size
    # A NUL would end the path early and load "a.png"; the refused load takes no number.
    assert s.error("cutout_load_image", {"path": src + "\u0000x"}).endswith("expected a path without NUL characters")
    sid = s.ok("cutout_load_image", {"path": src})["sessionId"]
    assert sid == "cutout-2"
    # The old id is stale for every command that names one.
    assert s.error("cutout_hover_preview", {"request": {"sessionId": "cutout-1", "x": 10, "y": 20.5}}) == \
        "cutout session not found or expired"

    hover = s.ok("cutout_hover_preview", {"request": {"sessionId": sid, "x": 0, "y": 0, "label": 3}})
    assert hover["hasSelection"] is True
    mask = s.ok("cutout_predict_mask", {"request": {"sessionId": sid, "regions": POINT, "maskLongSide": 100}})
    pixels = data_url_image(mask["maskDataUrl"])
    assert pixels.shape[:2] == (96, 128)  # never larger than the image
    assert pixels[10, 10, 3] == 255 and pixels[80, 100, 3] == 0
    empty = s.ok("cutout_predict_mask", {"request": {"sessionId": sid}})
    assert (empty["maskDataUrl"], empty["hasSelection"]) == (None, False)
    s.close()


def test_refine_export_and_copy(invoke, env, tmp_path):
    install_all(env)
    src = square(tmp_path / "a.png")
    s = Session(invoke)
    sid = s.ok("cutout_load_image", {"path": src})["sessionId"]
    refined = s.ok("cutout_refine_matte", {"request": {"sessionId": sid, "regions": POINT, "renderScale": 1}})
    assert (refined["hasSelection"], refined["usedMatting"], refined["matteProvider"]) == (True, True, "CPU")
    preview = pathlib.Path(refined["previewPath"])
    assert preview.name == "cutout-1-2.png" and preview.exists()
    # The preview shows the user's picture: the folder and its files are the user's alone.
    assert (preview.parent.stat().st_mode & 0o777, preview.stat().st_mode & 0o777) == (0o700, 0o600)
    view = s.ok("cutout_refine_matte", {"request": {"sessionId": sid, "regions": POINT, "renderScale": 1,
                                                    "viewRect": [10, 10, 20, 30], "refineEdges": False}})
    assert view["rect"] == {"x": 10, "y": 10, "width": 20, "height": 30}
    assert (view["width"], view["height"]) == (20, 30)

    for fmt in ("png", "jpeg", "webp"):
        out = tmp_path / f"out.{fmt}"
        done = s.ok("cutout_export", {"request": {"sessionId": sid, "regions": POINT, "format": fmt,
                                                  "output": str(out), "refineEdges": False}})
        assert (done["output"], done["width"], done["height"], done["format"]) == (str(out), 128, 96, fmt)
        assert done["bytesOut"] == out.stat().st_size
        pixels = np.asarray(Image.open(out).convert("RGBA"))
        assert pixels[10, 10, 3] == 255
        assert pixels[80, 100, 3] == 255 if fmt == "jpeg" else pixels[80, 100, 3] == 0
    assert s.error("cutout_export", {"request": {"sessionId": sid, "regions": POINT, "format": "png",
                                                 "output": src}}) == "refusing to overwrite the source image"
    assert s.error("cutout_export", {"request": {"sessionId": sid, "format": "png", "output": str(tmp_path / "e.png")}}) \
        == "nothing is selected to export"

    # Headless, the copy fails with the clipboard's text and leaves no clipboard file behind.
    assert s.error("cutout_copy", {"request": {"sessionId": sid, "regions": POINT, "format": "jpeg", "output": ""}}) \
        == "cannot copy image: no display is available"
    assert list((tmp_path / "cache").rglob("clipboard-*")) == []
    assert s.ok("cutout_close_session", {"sessionId": "cutout-other"}) is None
    assert preview.exists()
    assert s.ok("cutout_close_session", {"sessionId": None}) is None
    assert not preview.exists()
    assert s.ok("cutout_close_session", {}) is None
    s.close()


def test_overlapping_loads_leave_the_one_asked_for_last_open(invoke, env, tmp_path):
    install_all(env)
    # The large image is sent first and decodes long after the tiny one has opened.
    rng = np.random.default_rng(5)
    large = tmp_path / "large.png"
    Image.fromarray(rng.integers(0, 256, (3000, 4000, 3), dtype=np.uint8)).save(large)
    tiny = square(tmp_path / "tiny.png", (8, 6), 4)
    s = Session(invoke)
    first, second = s.together(("cutout_load_image", {"path": str(large)}), ("cutout_load_image", {"path": tiny}))
    assert first.get("error") == "cutout image load superseded by a newer load", first
    sid = second["ok"]["sessionId"]
    assert s.ok("cutout_hover_preview", {"request": {"sessionId": sid, "x": 0, "y": 0}})["hasSelection"] is True
    s.close()


def test_argument_and_model_errors(invoke, env, tmp_path):
    s = Session(invoke)
    src = square(tmp_path / "a.png")
    assert s.error("cutout_load_image", {"path": src}) == \
        "AI model 'SAM 2.1 Hiera-Small Encoder' is not downloaded yet"
    request = {"sessionId": "cutout-1", "format": "png"}
    assert "missing field `output`" in s.error("cutout_copy", {"request": request})
    install_fixture_model(env, DECODER)
    assert s.error("cutout_refine_matte", {"request": {"sessionId": "x", "refineEdges": False}}) == \
        "AI model 'ViTMatte-Small (Distinctions-646)' is not downloaded yet"
    assert "invalid type" in s.error("cutout_export", {"request": {**request, "output": "o", "quality": None}})
    s.close()
