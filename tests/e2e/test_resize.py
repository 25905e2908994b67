"""The crop and resize tool end to end through velmora-invoke; outputs are read with Pillow."""
import json

import numpy
from PIL import Image


def resize(invoke, **request):
    status, lines, err = invoke.run("resize_image", json.dumps({"request": request}))
    return lines[-1]


def gradient(w, h, alpha=None):
    y, x = numpy.mgrid[0:h, 0:w]
    rgb = numpy.stack([x * 255 // max(w - 1, 1), y * 255 // max(h - 1, 1), (x + y) % 256], axis=-1).astype(numpy.uint8)
    im = Image.fromarray(rgb, "RGB")
    if alpha is not None:
        im.putalpha(alpha)
    return im


def test_the_output_matches_pillows_lanczos_of_the_same_box(invoke, tmp_path):
    src = tmp_path / "g.png"
    gradient(300, 200).save(src)
    mode = {"kind": "manual", "left": 20.5, "top": 10.25, "width": 200, "height": 150, "outputWidth": 80}
    answer = resize(invoke, input=str(src), output=str(tmp_path / "o.png"), format="png", mode=mode)["ok"]
    assert (answer["width"], answer["height"], answer["quality"], answer["lossless"]) == (80, 60, None, True)
    ours = numpy.asarray(Image.open(answer["output"]).convert("RGB"), dtype=int)
    ref = Image.open(src).resize((80, 60), Image.Resampling.LANCZOS, box=(20.5, 10.25, 220.5, 160.25))
    # Pillow rounds between its passes and clips; a few pixels at the fine pattern differ by more.
    assert numpy.abs(ours - numpy.asarray(ref, dtype=int)).mean() < 0.6


def test_file_rules(invoke, tmp_path):
    src = tmp_path / "t.png"
    alpha = Image.new("L", (400, 300), 0)
    alpha.paste(255, (100, 100, 300, 200))
    gradient(400, 300, alpha).save(src)
    scale = {"kind": "scale", "percent": 50}
    # Another spelling of the source's own path is refused; nothing is written.
    same = resize(invoke, input=str(src), output=str(tmp_path / "." / "t.png"), format="png", mode=scale)
    assert same == {"error": "refusing to overwrite the source image"}
    jpeg = resize(invoke, input=str(src), output=str(tmp_path / "o.jpg"), format="jpeg", quality=5, mode=scale,
                  background="  ")["ok"]
    assert jpeg["quality"] == 10 and jpeg["warnings"] == [{"code": "alphaFlattened", "detail": "#FFFFFF"}]
    assert Image.open(jpeg["output"]).getpixel((5, 5)) == (255, 255, 255)
    bad = resize(invoke, input=str(src), output=str(tmp_path / "o2.jpg"), format="jpeg", mode=scale, background="#12")
    assert bad == {"error": "invalid background color: #12"}
    wide = resize(invoke, input=str(src), output=str(tmp_path / "o4.jpg"), format="jpeg",
                  mode={"kind": "fixed", "width": 70000, "height": 100, "fit": "stretch"})
    assert "65500" in wide["error"]
    assert not (tmp_path / "o2.jpg").exists() and not (tmp_path / "o4.jpg").exists()
    # Transparent padding where the format has alpha; the background colour where it has none.
    pad = {"kind": "fixed", "width": 500, "height": 500, "fit": "contain", "transparentPad": True}
    webp = resize(invoke, input=str(src), output=str(tmp_path / "p.webp"), format="webp", mode=pad)["ok"]
    assert Image.open(webp["output"]).convert("RGBA").getpixel((2, 2))[3] == 0
    jpg = resize(invoke, input=str(src), output=str(tmp_path / "p.jpg"), format="jpeg", mode=pad, background="#FF0000")["ok"]
    r, g, b = Image.open(jpg["output"]).getpixel((2, 2))
    assert r > 240 and g < 15 and b < 15


def test_manual_rotation_and_sixteen_by_nine(invoke, tmp_path):
    src = tmp_path / "r.jpg"
    gradient(400, 300).save(src)
    turned = resize(invoke, input=str(src), output=str(tmp_path / "r.png"), format="png",
                    mode={"kind": "manual", "left": 0, "top": 0, "width": 300, "height": 400, "rotate": 90})["ok"]
    assert (turned["sourceWidth"], turned["sourceHeight"], turned["width"], turned["height"]) == (400, 300, 300, 400)
    bad = resize(invoke, input=str(src), output=str(tmp_path / "x.png"), format="png",
                 mode={"kind": "manual", "left": 0, "top": 0, "width": 10, "height": 10, "rotate": 405})
    assert bad == {"error": "unsupported rotation angle: 45"}
    big = tmp_path / "big.jpg"
    gradient(4000, 3000).save(big, quality=80)
    crop = resize(invoke, input=str(big), output=str(tmp_path / "big-cropped.jpg"), format="jpeg",
                  mode={"kind": "manual", "left": 0, "top": 375, "width": 4000, "height": 2250})["ok"]
    assert (crop["width"], crop["height"]) == (4000, 2250)
    assert Image.open(crop["output"]).size == (4000, 2250)
    over = resize(invoke, input=str(big), output=str(tmp_path / "over.png"), format="png",
                  mode={"kind": "scale", "percent": 300})
    assert over == {"error": "output dimensions 12000x9000 exceed the 100MP limit"}


def test_batch_progress_cancel_and_snap_targets(invoke, tmp_path):
    requests = []
    for i in range(5):
        src = tmp_path / f"s{i}.jpg"
        gradient(800 + i, 600).save(src)
        requests.append({"input": str(src), "output": str(tmp_path / f"s{i}-resized.jpg"), "format": "jpeg",
                         "mode": {"kind": "edge", "edge": "width", "pixels": 400}})
    requests.append({"input": str(tmp_path / "missing.jpg"), "output": str(tmp_path / "m.jpg"), "format": "jpeg",
                     "mode": {"kind": "scale", "percent": 50}})
    status, lines, _ = invoke.run("resize_images", json.dumps({"requests": requests}))
    events = [l["payload"] for l in lines if l.get("event") == "velmora://resize-progress"]
    items = lines[-1]["ok"]
    assert len(events) == 6 and [i["index"] for i in items] == list(range(6))
    assert all(i["outcome"]["width"] == 400 for i in items[:5])
    assert items[5]["error"].startswith("cannot read ") and items[5]["outcome"] is None
    assert invoke.run("cancel_resize")[1][-1] == {"ok": False}

    sheet = Image.new("RGBA", (80, 60), (0, 0, 0, 0))
    sheet.paste((255, 0, 0, 255), (10, 20, 40, 60))
    sheet.save(tmp_path / "sheet.png")
    targets = invoke.run("crop_alpha_snap_targets", json.dumps({"path": str(tmp_path / "sheet.png")}))[1][-1]["ok"]
    assert targets == {"width": 80, "height": 60, "hasTransparency": True,
                       "contentBounds": {"x": 10, "y": 20, "width": 30, "height": 40}, "regions": []}
    opaque = invoke.run("crop_alpha_snap_targets", json.dumps({"path": requests[0]["input"]}))[1][-1]["ok"]
    assert opaque["contentBounds"] is None and opaque["hasTransparency"] is False


def test_subject_detection_without_a_model(invoke, tmp_path):
    caps = invoke.run("subject_detect_capabilities")[1][-1]["ok"]
    assert caps == {"visionAvailable": False, "visionForegroundAvailable": False, "platform": "linux"}
    sticker = tmp_path / "sticker.png"
    im = Image.new("RGBA", (200, 100), (0, 0, 0, 0))
    im.paste((0, 200, 0, 255), (50, 20, 110, 80))
    im.save(sticker)
    found = invoke.run("detect_subject_bounds", json.dumps({"path": str(sticker)}))[1][-1]["ok"]
    assert found["source"] == "alpha" and found["subject"] == {"x": 50, "y": 20, "width": 60, "height": 60}
    opaque = tmp_path / "photo.jpg"
    gradient(64, 48).save(opaque)
    assert invoke.run("detect_subject_bounds", json.dumps({"path": str(opaque)}))[1][-1] == \
        {"error": "MODEL_REQUIRED:remove-bg-birefnet-lite-fp16"}
    crop = resize(invoke, input=str(sticker), output=str(tmp_path / "a.png"), format="png",
                  mode={"kind": "autoCrop", "sizeSpec": {"kind": "fitContent"}, "marginPercent": 0})["ok"]
    assert (crop["width"], crop["height"]) == (60, 60)
