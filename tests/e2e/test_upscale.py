"""The upscale batch end to end through velmora-invoke with the generated nearest-neighbour model
(tests/fixtures/models/generate.py) installed under the catalog's file name: every source pixel
becomes a 4 x 4 block."""
import json

from PIL import Image

from fixture_models import install_fixture_model
from session_client import Session

MODEL_FILE = "4x-nomoswebphoto-realplksr-fp16.onnx"
EVENT = "velmora://upscale-progress"


def install_model(env, name=MODEL_FILE):
    install_fixture_model(env, name, MODEL_FILE)


def events(lines):
    return [l["payload"] for l in lines if l.get("event") == EVENT]


def upscale(invoke, requests):
    return invoke.run("upscale_images", json.dumps({"requests": requests}))


def sticker(path, size=(200, 100)):
    """Transparent, with an opaque red block in the middle."""
    im = Image.new("RGBA", size, (0, 0, 0, 0))
    im.paste((255, 0, 0, 255), (size[0] // 4, size[1] // 4, size[0] * 3 // 4, size[1] * 3 // 4))
    im.save(path)
    return str(path)


def test_formats_flattening_and_warnings(invoke, env, tmp_path):
    install_model(env)
    src = sticker(tmp_path / "s.png")
    frames = [Image.new("RGB", (20, 10), c) for c in ((255, 255, 255), (0, 0, 0), (9, 9, 9))]
    frames[0].save(tmp_path / "multi.tif", save_all=True, append_images=frames[1:])
    Image.new("I;16", (20, 10), 40000).save(tmp_path / "deep.png")
    (tmp_path / "taken.png").write_bytes(b"taken")
    base = {"input": src, "scale": "4x"}
    requests = [
        dict(base, output=str(tmp_path / "white.jpg"), format="jpeg", quality=250),
        dict(base, output=str(tmp_path / "black.jpg"), format="jpeg", background="#000"),
        dict(base, output=str(tmp_path / "taken.png"), format="png", scale="2x"),
        dict(base, output=str(tmp_path / "low.webp"), format="webp", quality=5),
        {"input": str(tmp_path / "multi.tif"), "output": str(tmp_path / "m.jpg"), "scale": "4x", "format": "jpeg"},
        [str(tmp_path / "deep.png"), str(tmp_path / "d.png"), "2x", "png"],  # the array form
    ]
    status, lines, _ = upscale(invoke, requests)
    assert status == 0
    items = lines[-1]["ok"]
    white, black, png, webp, multi, deep = [i["outcome"] for i in items]
    assert list(white) == ["input", "output", "sourceFormat", "format", "scale", "bytesIn", "bytesOut", "sourceWidth",
                           "sourceHeight", "width", "height", "quality", "lossless", "elapsedMs", "provider", "warnings"]
    assert (white["width"], white["height"], white["quality"], white["lossless"]) == (800, 400, 100, False)
    assert white["warnings"] == [{"code": "alphaFlattened"}] and white["provider"] == "CPU"
    assert min(Image.open(tmp_path / "white.jpg").convert("RGB").getpixel((5, 5))) >= 250
    assert black["warnings"] == [{"code": "alphaFlattened", "detail": "#000"}] and black["quality"] == 92
    assert max(Image.open(tmp_path / "black.jpg").convert("RGB").getpixel((5, 5))) <= 5
    assert png["output"] == str(tmp_path / "taken-2.png") and (png["quality"], png["lossless"]) == (None, True)
    out = Image.open(tmp_path / "taken-2.png")
    assert out.size == (400, 200) and out.getpixel((200, 100)) == (255, 0, 0, 255) and out.getpixel((4, 4))[3] == 0
    # Under alpha 0 the model saw the block's red up to 4 pixels out, and beyond that the stored
    # colour, which decoding leaves black for a fully transparent pixel.
    assert out.getpixel((96, 100))[:3] == (255, 0, 0) and out.getpixel((80, 100))[:3] == (0, 0, 0)
    assert (webp["quality"], webp["warnings"]) == (10, [])
    assert multi["warnings"] == [{"code": "multiPage", "detail": "3"}]
    assert deep["warnings"] == [{"code": "bitDepth", "detail": "16"}] and deep["scale"] == "2x"
    assert (deep["sourceWidth"], deep["width"]) == (20, 40)


def test_tile_events_and_failed_files(invoke, env, tmp_path):
    install_model(env)
    Image.new("RGB", (300, 300), (10, 20, 30)).save(tmp_path / "a.png")
    Image.new("RGB", (4200, 1000), (10, 20, 30)).save(tmp_path / "wide.png")
    Image.new("RGB", (6000, 5000)).save(tmp_path / "huge.png")
    src = str(tmp_path / "a.png")
    requests = [{"input": src, "output": str(tmp_path / "a4.png"), "scale": "4x", "format": "png"},
                {"input": src, "output": src, "scale": "4x", "format": "png", "overwrite": True},
                {"input": str(tmp_path / "wide.png"), "output": str(tmp_path / "w.webp"), "scale": "4x", "format": "webp"},
                {"input": str(tmp_path / "huge.png"), "output": str(tmp_path / "h.png"), "scale": "4x", "format": "png"},
                {"input": src, "output": str(tmp_path / "bad.jpg"), "scale": "4x", "format": "jpeg",
                 "background": "nope"}]
    status, lines, _ = upscale(invoke, requests)
    items = lines[-1]["ok"]
    assert items[0]["outcome"]["width"] == 1200
    assert items[1] == {"index": 1, "input": src, "outcome": None, "error": "refusing to overwrite the source image",
                        "cancelled": False}
    assert "16383" in items[2]["error"]
    assert items[3]["error"] == "upscaled image (24000x20000) exceeds the 100 MP limit; try 2x instead"
    assert items[4]["error"] == "invalid background color: nope"
    first = [(e["phase"], e["tileCurrent"], e["tileTotal"], e["percent"]) for e in events(lines) if e["index"] == 0]
    assert first == [("running", 0, 4, 0), ("running", 1, 4, 25), ("running", 2, 4, 50), ("running", 3, 4, 75),
                     ("running", 4, 4, 100), ("done", 1, 1, 100)]
    # A file that fails before its tiles shows only its error event.
    assert [(e["phase"], e["tileTotal"], e["percent"]) for e in events(lines) if e["index"] == 1] == [("error", 0, 0)]
    assert list(events(lines)[0]) == ["index", "input", "phase", "tileCurrent", "tileTotal", "percent", "outcome",
                                      "error"]


def test_whole_batch_failures(invoke, env, tmp_path):
    src = sticker(tmp_path / "s.png")
    ok = {"input": src, "output": str(tmp_path / "o.png"), "scale": "4x", "format": "png"}
    status, lines, _ = upscale(invoke, [ok])
    assert lines == [{"error": "AI model '4xNomosWebPhoto_RealPLKSR' is not downloaded yet"}]
    install_model(env)
    assert upscale(invoke, [])[1] == [{"ok": []}]
    assert invoke.run("cancel_upscale")[1] == [{"ok": False}]
    assert upscale(invoke, [dict(ok, scale="3x")])[1][-1]["error"].startswith(
        "invalid args `requests` for command `upscale_images`: unknown variant `3x`")
    install_model(env, "upscale-output-2x.onnx")
    item = upscale(invoke, [ok])[1][-1]["ok"][0]
    assert item["error"] == "unexpected model output shape [1, 3, 200, 400] (expected [1, 3, 400, 800])"


def test_cancel_mid_batch(invoke, env, tmp_path):
    install_model(env)
    Image.new("RGB", (1500, 1200), (1, 2, 3)).save(tmp_path / "big.png")
    big = str(tmp_path / "big.png")
    first = sticker(tmp_path / "small.png", (20, 20))
    requests = [{"input": first, "output": str(tmp_path / "small4.png"), "scale": "4x", "format": "png"}]
    requests += [{"input": big, "output": str(tmp_path / f"b{i}.png"), "scale": "2x", "format": "png"} for i in range(2)]
    s = Session(invoke)
    first_tile = lambda e: e.get("index") == 1 and e.get("tileCurrent") == 1
    run, second, cancel = s.interrupt("upscale_images", {"requests": requests}, first_tile,
                                      ("upscale_images", {"requests": requests[:1]}), ("cancel_upscale", {}))
    s.close(timeout=30)
    seen, answer = s.payloads(EVENT), run["ok"]
    assert second == {"id": 2, "error": "An upscale batch is already running"}
    assert cancel == {"id": 3, "ok": True}
    assert answer[0]["outcome"] is not None
    assert [(i["index"], i["cancelled"], i["error"]) for i in answer[1:]] == [(1, True, None), (2, True, None)]
    assert [e["phase"] for e in seen if e["index"] == 2] == ["cancelled"]
    assert seen[-1] == {"index": 2, "input": big, "phase": "cancelled", "tileCurrent": 0, "tileTotal": 0, "percent": 0,
                        "outcome": None, "error": None}
    assert not (tmp_path / "b0.png").exists() and not (tmp_path / "b1.png").exists()
