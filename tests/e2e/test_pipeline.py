"""The batch pipeline end to end through velmora-invoke: chains checked pixel by pixel against
Pillow, output names with collisions, and the background-removal step on a generated model."""
import json
import pathlib
import sys

from PIL import Image

from fixture_models import install_fixture_model
from session_client import Session

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "bench"))
from faces import ASTRONAUT  # noqa: E402

T = Image.Transpose
EVENT = "velmora://pipeline-progress"


def blocks(path, w=32, h=16, size=8):
    """Solid blocks of `size` pixels, each a different colour, so turns, mirrors and halving show."""
    im = Image.new("RGB", (w, h))
    for by in range(h // size):
        for bx in range(w // size):
            im.paste((bx * 60, by * 120, 255 - bx * 50), (bx * size, by * size, (bx + 1) * size, (by + 1) * size))
    im.save(path)
    return im


def run(invoke, inputs, steps, output=None):
    request = {"inputs": [str(p) for p in inputs], "steps": steps, "output": output or {}}
    status, lines, _ = invoke.run("pipeline_run", json.dumps({"request": request}))
    return lines[-1], [l["payload"] for l in lines if l.get("event") == EVENT]


def test_rotate_resize_and_watermark_chain_matches_pillow(invoke, tmp_path):
    src = tmp_path / "photo.png"
    image = blocks(src)
    mark = tmp_path / "mark.png"
    Image.new("RGB", (4, 4), (255, 0, 0)).save(mark)
    steps = [{"type": "rotate", "id": "r", "rotate": 90, "flipH": True},
             {"type": "resize", "id": "z", "mode": {"kind": "scale", "percent": 50}, "filter": "nearest"},
             {"type": "watermark", "id": "m", "config": {"kind": "image", "imagePath": f" {mark} ", "size": 4,
                                                          "sizeMode": "px", "opacity": 100, "anchor": "bottomRight",
                                                          "margin": 0}}]
    answer, events = run(invoke, [src], steps, {"format": "png", "nameTemplate": "{name}-{dims}"})
    o = answer["ok"][0]["outcome"]
    assert o["output"] == str(tmp_path / "photo-8x16.png")
    assert (o["sourceWidth"], o["sourceHeight"], o["width"], o["height"]) == (32, 16, 8, 16)
    assert (o["outputFormat"], o["quality"], o["lossless"], o["warnings"]) == ("png", None, True, [])
    got = Image.open(o["output"]).convert("RGB")
    want = image.transpose(T.ROTATE_270).transpose(T.FLIP_LEFT_RIGHT)
    for y in range(0, 32, 8):  # nearest: every block keeps its exact colour
        for x in range(0, 16, 8):
            if (x, y) != (8, 24):  # under the mark
                assert got.getpixel((x // 2 + 2, y // 2 + 2)) == want.getpixel((x + 4, y + 4)), (x, y)
    assert got.getpixel((4, 12)) == got.getpixel((7, 15)) == (255, 0, 0)
    assert got.getpixel((3, 12)) == want.getpixel((4, 28)) and got.getpixel((4, 11)) == want.getpixel((12, 20))
    kinds = [(e["status"], e["stepIndex"], e["stepId"], e["stepType"]) for e in events]
    assert kinds == [("running", 0, None, "decode"), ("running", 1, "r", "rotate"), ("running", 2, "z", "resize"),
                     ("running", 3, "m", "watermark"), ("running", 3, None, "encode"), ("done", 3, None, None)]
    assert list(events[-1]) == ["index", "input", "status", "stepIndex", "totalSteps", "stepId", "stepType",
                                "stepPercent", "outcome", "error"]


def test_names_from_the_template_take_free_numbers(invoke, tmp_path):
    (tmp_path / "a").mkdir()
    (tmp_path / "b").mkdir()
    inputs = [tmp_path / "a" / "cat.jpg", tmp_path / "b" / "cat.jpg"]
    for p in inputs:
        blocks(p).save(p)
    out = tmp_path / "out"
    settings = {"format": "jpeg", "saveMode": "customDir", "customDir": str(out), "nameTemplate": "{name}"}
    first = [i["outcome"]["output"] for i in run(invoke, inputs, [], settings)[0]["ok"]]
    second = [i["outcome"]["output"] for i in run(invoke, inputs, [], settings)[0]["ok"]]
    assert sorted(first + second) == [str(out / n) for n in ("cat-2.jpg", "cat-3.jpg", "cat-4.jpg", "cat.jpg")]
    # Beside the source the name would be the source's own.
    beside = {"format": "jpeg", "nameTemplate": "{name}"}
    assert run(invoke, inputs[:1], [], beside)[0]["ok"][0]["outcome"]["output"] == str(tmp_path / "a" / "cat-out.jpg")
    assert run(invoke, inputs[:1], [], beside)[0]["ok"][0]["outcome"]["output"] == str(tmp_path / "a" / "cat-out-2.jpg")
    sub = run(invoke, inputs[:1], [], {"saveMode": "subfolder", "subfolderName": "  "})[0]["ok"][0]["outcome"]
    assert sub["output"] == str(tmp_path / "a" / "velmora-output" / "cat_out.jpg")
    assert Image.open(inputs[0]).size == (32, 16)  # the sources are untouched


def test_background_removal_step_with_a_generated_model(invoke, env, tmp_path):
    src = tmp_path / "a.jpg"
    im = Image.new("RGB", (120, 80), (0, 0, 0))
    im.paste((255, 255, 255), (30, 20, 70, 60))
    im.save(src)
    steps = [{"type": "removeBg", "id": "b"}]
    assert run(invoke, [src], steps)[0] == {"error": "AI model 'BiRefNet_lite' is not downloaded yet"}
    crop = [{"type": "resize", "id": "c", "mode": {"kind": "autoCrop", "engine": "auto"}}]
    assert run(invoke, [src], crop)[0] == {"error": "AI model 'BiRefNet_lite' is not downloaded yet"}

    install_fixture_model(env, "birefnet-lite-fp16-opset19.onnx")
    answer, _ = run(invoke, [src], steps, {"format": "png"})
    cut = Image.open(answer["ok"][0]["outcome"]["output"])
    assert cut.mode == "RGBA" and cut.getpixel((50, 40))[3] == 235 and cut.getpixel((2, 2))[3] == 31
    answer, _ = run(invoke, [src], steps, {"format": "jpeg", "background": "#00ff00", "nameTemplate": "{name}_flat"})
    o = answer["ok"][0]["outcome"]
    assert o["warnings"] == [{"code": "alphaFlattened", "detail": "#00FF00"}] and o["outputFormat"] == "jpeg"
    r, g, b = Image.open(o["output"]).getpixel((2, 2))
    assert g > 150 and r < 80  # mostly the matte where the model saw background
    # The automatic crop finds its subject on the same model (no vision service here).
    crop[0]["mode"]["sizeSpec"] = {"kind": "fixedSize", "width": 60, "height": 60}
    o = run(invoke, [src], crop, {"format": "png", "nameTemplate": "{name}_crop"})[0]["ok"][0]["outcome"]
    assert (o["width"], o["height"]) == (60, 60) and o["output"].endswith("a_crop.png")


def test_metadata_is_kept_only_when_asked_and_upright(invoke, tmp_path):
    src = tmp_path / "turned.jpg"
    exif = Image.Exif()
    exif[0x0112] = 6  # shown turned a quarter clockwise
    exif[0x010F] = "Maker"
    Image.new("RGB", (40, 20), (10, 200, 10)).save(src, exif=exif)
    kept = run(invoke, [src], [], {"keepMetadata": True, "nameTemplate": "{name}_kept"})[0]["ok"][0]["outcome"]
    plain = run(invoke, [src], [], {"nameTemplate": "{name}_plain"})[0]["ok"][0]["outcome"]
    assert (kept["sourceWidth"], kept["sourceHeight"], kept["outputFormat"]) == (20, 40, "jpeg")
    got = Image.open(kept["output"]).getexif()
    assert (got.get(0x010F), got.get(0x0112)) == ("Maker", 1)
    assert len(Image.open(plain["output"]).getexif()) == 0


def test_white_background_then_upscale_on_their_tools(invoke, env, tmp_path):
    """The two model steps run on their tools' own raster entries: the subject placed on the canvas
    from its own alpha (no model), then every pixel made a 4 x 4 block by the nearest-neighbour model."""
    src = tmp_path / "s.png"
    im = Image.new("RGBA", (40, 20), (0, 0, 0, 0))
    im.paste((255, 0, 0, 255), (10, 5, 30, 15))
    im.save(src)
    steps = [{"type": "whiteBg", "id": "w", "config": {"autoCutout": False, "canvasPreset": "square800",
                                                          "contentRatio": 0.5, "backgroundColor": "#abc"}},
             {"type": "upscale", "id": "u", "scale": "4x"}]
    assert run(invoke, [src], steps)[0] == {"error": "AI model '4xNomosWebPhoto_RealPLKSR' is not downloaded yet"}
    bad = [{"type": "whiteBg", "id": "w", "config": {"canvasPreset": "huge"}}]
    assert "unknown variant `huge`, expected one of `square1200`" in run(invoke, [src], bad)[0]["error"]

    install_fixture_model(env, "4x-nomoswebphoto-realplksr-fp16.onnx")
    answer, events = run(invoke, [src], steps, {"format": "png"})
    o = answer["ok"][0]["outcome"]
    assert (o["width"], o["height"]) == (3200, 3200)
    out = Image.open(o["output"]).convert("RGB")
    assert out.getpixel((8, 8)) == (170, 187, 204) and out.getpixel((1600, 1600)) == (255, 0, 0)
    percents = [e["stepPercent"] for e in events if e["stepType"] == "upscale" and e["stepPercent"] is not None]
    assert percents and percents[-1] == 100


def test_cancel_inside_the_upscale_step_cancels_the_file_and_the_rest(invoke, env, tmp_path):
    """A cancel between two tiles of an item's upscale step ends that item as cancelled, with no
    error text and no file, like the items it never started."""
    install_fixture_model(env, "4x-nomoswebphoto-realplksr-fp16.onnx")
    (tmp_path / "in").mkdir()
    inputs = [tmp_path / "in" / f"p{i}.png" for i in range(3)]
    for path in inputs:
        Image.new("RGB", (2000, 1600), (10, 20, 30)).save(path)
    request = {"inputs": [str(p) for p in inputs], "steps": [{"type": "upscale", "id": "u", "scale": "2x"}],
               "output": {"format": "png"}}
    s = Session(invoke)
    between_tiles = lambda e: e.get("index") == 0 and e.get("stepType") == "upscale" and 0 < (e.get("stepPercent") or 0) < 100
    run, cancel = s.interrupt("pipeline_run", {"request": request}, between_tiles, ("cancel_pipeline", {}))
    s.close()
    events = s.payloads(EVENT)
    assert cancel == {"id": 2, "ok": True}
    items = run["ok"]
    assert [(i["index"], i["outcome"], i["error"], i["cancelled"]) for i in items] == \
        [(0, None, None, True), (1, None, None, True), (2, None, None, True)]
    finals = [(e["index"], e["status"], e["error"]) for e in events if e["status"] != "running"]
    assert sorted(finals) == [(0, "cancelled", None), (1, "cancelled", None), (2, "cancelled", None)]
    assert sorted(f for f in (tmp_path / "in").rglob("*") if f.is_file()) == inputs


def test_face_mosaic_step_covers_the_face_it_finds(invoke, tmp_path):
    """The face-mosaic step on the tool's own detector and renderer: the astronaut's face changes,
    a corner far from it keeps its pixels, and a bad style is refused before any image is read."""
    src = tmp_path / "astronaut.png"
    src.write_bytes(ASTRONAUT.read_bytes())
    bad = [{"type": "faceMosaic", "id": "f", "config": {"style": "confetti"}}]
    assert "unknown variant `confetti`" in run(invoke, [src], bad)[0]["error"]
    steps = [{"type": "faceMosaic", "id": "f", "config": {"style": "solid", "color": "#00FF00"}}]
    o = run(invoke, [src], steps, {"format": "png"})[0]["ok"][0]["outcome"]
    before, after = Image.open(src).convert("RGB"), Image.open(o["output"]).convert("RGB")
    assert before.getpixel((2, 2)) == after.getpixel((2, 2))
    greens = sum(1 for p in after.getdata() if p == (0, 255, 0))
    assert greens > 2000  # the face, filled
