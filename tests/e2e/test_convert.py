"""The convert tool and its folder listing end to end through velmora-invoke; outputs are read with Pillow."""
import json
import os
import struct

import pytest
from PIL import Image, ImageCms


def asymmetric(w=40, h=30):
    """A picture whose every turn and mirror differs: a red corner top left, a ramp elsewhere."""
    im = Image.new("RGB", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = (255, 0, 0) if x < w // 4 and y < h // 4 else (x * 255 // w, y * 255 // h, 128)
    return im


def convert(invoke, **request):
    status, lines, err = invoke.run("convert_image", json.dumps({"request": request}))
    return lines[-1]


def test_warnings_of_pages_depth_and_flattening(invoke, tmp_path):
    pages = [Image.new("RGB", (24, 16), c) for c in ("red", "green", "blue")]
    pages[0].save(tmp_path / "three.tif", save_all=True, append_images=pages[1:])
    Image.new("I;16", (20, 10), 40000).save(tmp_path / "deep.png")
    clear = Image.new("RGBA", (20, 10), (255, 0, 0, 255))
    clear.paste((0, 0, 0, 0), (10, 0, 20, 10))
    clear.save(tmp_path / "clear.png")
    Image.new("RGBA", (20, 10), (1, 2, 3, 255)).save(tmp_path / "opaque.png")

    cases = [
        (dict(input="three.tif", format="png"), [{"code": "multiPage", "detail": "3"}], {"pages": 3}),
        (dict(input="deep.png", format="webp"), [{"code": "bitDepth", "detail": "16"}], {"bitDepth": 16}),
        (dict(input="clear.png", format="jpeg"), [{"code": "alphaFlattened", "detail": "#FFFFFF"}], {}),
        (dict(input="clear.png", format="jpeg", background="#00ff00"),
         [{"code": "alphaFlattened", "detail": "#00FF00"}], {}),
        (dict(input="clear.png", format="jpeg", background="  "), [{"code": "alphaFlattened", "detail": "#FFFFFF"}], {}),
        (dict(input="clear.png", format="png"), [], {}),
        (dict(input="opaque.png", format="jpeg"), [], {}),
    ]
    for n, (request, warnings, fields) in enumerate(cases):
        request = dict(request, input=str(tmp_path / request["input"]), output=str(tmp_path / f"out{n}.x"))
        o = convert(invoke, **request)["ok"]
        assert o["warnings"] == warnings, request
        for key, value in fields.items():
            assert o[key] == value, (request, key)

    first = Image.open(tmp_path / "out0.x")
    assert first.convert("RGB").getpixel((5, 5)) == (255, 0, 0), "Pillow: the first page was converted"
    green = Image.open(tmp_path / "out3.x").convert("RGB")
    r, g, b = green.getpixel((15, 5))
    assert r < 20 and g > 235 and b < 20, "Pillow: transparent half flattened onto #00ff00"
    assert green.getpixel((3, 5))[0] > 235, "opaque half kept"


def red_png_with_swapped_profile(path, damage_checksum):
    """Pure red under a valid sRGB profile whose red and blue colorant tags are exchanged, its iCCP
    right after IHDR; with damage_checksum, the chunk's four CRC bytes inverted and nothing else."""
    icc = bytearray(ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes())
    entries = {bytes(icc[132 + 12 * i:136 + 12 * i]): 132 + 12 * i for i in range(struct.unpack(">I", icc[128:132])[0])}
    r, b = entries[b"rXYZ"], entries[b"bXYZ"]
    icc[r + 4:r + 12], icc[b + 4:b + 12] = icc[b + 4:b + 12], icc[r + 4:r + 12]
    Image.new("RGB", (8, 4), (255, 0, 0)).save(path, icc_profile=bytes(icc))
    data = bytearray(path.read_bytes())
    assert data[37:41] == b"iCCP"
    end = 41 + struct.unpack(">I", data[33:37])[0]
    if damage_checksum:
        data[end:end + 4] = bytes(x ^ 0xFF for x in data[end:end + 4])
    path.write_bytes(data)


def test_a_profile_whose_checksum_fails_is_not_applied(invoke, tmp_path):
    for damaged, expected in ((False, "blue"), (True, "red")):
        src = tmp_path / f"src-{damaged}.png"
        red_png_with_swapped_profile(src, damaged)
        outputs = []
        for command in ("convert_image", "compress_image"):
            out = tmp_path / f"{command}-{damaged}.png"
            status, lines, _ = invoke.run(command, json.dumps(
                {"request": dict(input=str(src), output=str(out), format="png")}))
            assert "ok" in lines[-1], lines
            outputs.append(Image.open(lines[-1]["ok"]["output"]))
        for image in outputs:
            rgb = image.convert("RGB").getpixel((2, 2))
            assert (rgb[0] > 200 and rgb[2] < 50) == (expected == "red"), (damaged, image.filename, rgb)
            if damaged:
                assert "icc_profile" not in image.info, image.filename


def test_outcome_fields_quality_and_orientation(invoke, tmp_path):
    exif = Image.Exif()
    exif[0x0112] = 6
    asymmetric(40, 30).save(tmp_path / "turned.jpg", quality=95, exif=exif)
    o = convert(invoke, input=str(tmp_path / "turned.jpg"), output=str(tmp_path / "up.webp"), format="webp")["ok"]
    assert list(o) == ["input", "output", "sourceFormat", "format", "bytesIn", "bytesOut", "width", "height",
                       "quality", "lossless", "pages", "bitDepth", "elapsedMs", "warnings"]
    assert (o["sourceFormat"], o["format"], o["width"], o["height"], o["quality"]) == ("jpeg", "webp", 30, 40, 90)
    assert o["bytesIn"] == os.path.getsize(tmp_path / "turned.jpg") and o["bytesOut"] == os.path.getsize(o["output"])
    out = Image.open(o["output"])
    assert out.size == (30, 40) and "exif" not in out.info, "Pillow: upright, no EXIF"

    for sent, used in [(0, 10), (5, 10), (255, 100)]:
        o = convert(invoke, input=str(tmp_path / "turned.jpg"), output=str(tmp_path / "q.jpg"), format="jpeg",
                    quality=sent)["ok"]
        assert o["quality"] == used and o["lossless"] is False
    o = convert(invoke, input=str(tmp_path / "turned.jpg"), output=str(tmp_path / "q.jpg"), format="png", quality=50)["ok"]
    assert (o["quality"], o["lossless"]) == (None, True)
    assert o["output"] == str(tmp_path / "q-4.jpg"), "q.jpg, q-2.jpg and q-3.jpg are taken: the next free number"


def test_bad_requests_leave_the_source_untouched(invoke, tmp_path):
    src = tmp_path / "a.png"
    asymmetric().save(src)
    before = src.read_bytes()
    os.link(src, tmp_path / "hard.png")
    os.symlink(tmp_path, tmp_path / "linked")
    wide = tmp_path / "wide.png"
    Image.new("L", (16400, 1)).save(wide)
    cases = [
        (dict(input=str(src), output=str(src), format="png", overwrite=True), "refusing to overwrite the source image"),
        (dict(input=str(src), output=str(tmp_path / "hard.png"), format="png"), "refusing to overwrite the source image"),
        (dict(input=str(src), output=str(tmp_path / "linked" / "a.png"), format="jpeg"),
         "refusing to overwrite the source image"),
        (dict(input=str(src), output=str(tmp_path / "o.png"), format="png", background="blue"),
         "invalid background color: blue"),
        (dict(input=str(wide), output=str(tmp_path / "w.webp"), format="webp"), None),
    ]
    for request, text in cases:
        line = convert(invoke, **request)
        assert "error" in line, request
        if text:
            assert line["error"] == text
    assert "16383" in line["error"]
    status, lines, _ = invoke.run("convert_image", json.dumps({"request": {"input": "a", "output": "b"}}))
    assert lines[-1]["error"] == "invalid args `request` for command `convert_image`: missing field `format`"
    assert src.read_bytes() == before
    assert sorted(os.listdir(tmp_path)) == ["a.png", "hard.png", "linked", "wide.png"]


def test_batch_answers_in_order_with_one_event_per_item(invoke, tmp_path):
    asymmetric().save(tmp_path / "a.png")
    requests = [dict(input=str(tmp_path / "a.png"), output=str(tmp_path / "a.webp"), format="webp"),
                dict(input=str(tmp_path / "gone.png"), output=str(tmp_path / "g.webp"), format="webp"),
                ["%s" % (tmp_path / "a.png"), str(tmp_path / "b.jpg"), "jpeg"]]
    status, lines, _ = invoke.run("convert_images", json.dumps({"requests": requests}))
    events = [l["payload"] for l in lines if l.get("event") == "velmora://convert-progress"]
    items = lines[-1]["ok"]
    assert [i["index"] for i in items] == [0, 1, 2]
    assert sorted(e["index"] for e in events) == [0, 1, 2]
    assert items[0]["outcome"]["format"] == "webp" and items[2]["outcome"]["quality"] == 90
    assert items[1]["error"].startswith("cannot read ") and items[1]["outcome"] is None
    status, lines, _ = invoke.run("convert_images", json.dumps({"requests": []}))
    assert lines == [{"ok": []}]
    status, lines, _ = invoke.run("cancel_convert")
    assert lines == [{"ok": False}]


def test_listing_keeps_convertible_files_in_case_insensitive_order(invoke, tmp_path):
    exif = Image.Exif()
    exif[0x0112] = 6
    asymmetric(40, 30).save(tmp_path / "a.JPG", exif=exif)
    Image.new("RGBA", (5, 4)).save(tmp_path / "B.png")
    Image.new("RGB", (3, 3)).save(tmp_path / "scan.Tif")
    Image.new("RGB", (3, 3)).save(tmp_path / "c.gif")
    (tmp_path / "broken.jpg").write_text("not an image")
    (tmp_path / "notes.txt").write_text("x")
    (tmp_path / "archive").write_text("x")
    (tmp_path / "x.png").mkdir()
    status, lines, _ = invoke.run("list_convertible_images", json.dumps({"dir": str(tmp_path)}))
    listed = lines[-1]["ok"]
    assert [f["name"] for f in listed] == ["a.JPG", "B.png", "broken.jpg", "scan.Tif"]
    a, b, broken, scan = listed
    assert (a["width"], a["height"], a["format"]) == (30, 40, "jpeg"), "upright size"
    assert b["hasAlpha"] is True and b["path"] == str(tmp_path / "B.png")
    assert broken == {"path": str(tmp_path / "broken.jpg"), "name": "broken.jpg", "sizeBytes": 12, "width": 0,
                      "height": 0, "format": "jpeg", "pages": 1, "bitDepth": 8, "hasAlpha": False}
    assert scan["format"] == "tiff"
    status, lines, _ = invoke.run("list_convertible_images", json.dumps({"dir": str(tmp_path / "nope")}))
    assert lines[-1]["error"] == f"cannot read {tmp_path / 'nope'}: No such file or directory"


@pytest.mark.parametrize("command", ["list_images", "list_convertible_images"])
def test_listing_marks_names_that_are_not_utf8(invoke, tmp_path, command):
    asymmetric().save(tmp_path / "ok.png")
    for raw in (b"bad\xff.png", b"bad\xfe.png"):  # both would show as "bad\ufffd.png"
        with open(os.path.join(os.fsencode(tmp_path), raw), "wb") as f:
            f.write((tmp_path / "ok.png").read_bytes())
    status, lines, _ = invoke.run(command, json.dumps({"dir": str(tmp_path)}))
    items = lines[-1]["ok"]
    assert [(i["name"], i.get("error")) for i in items] == [
        ("bad\ufffd.png", "file name is not valid UTF-8"), ("bad\ufffd.png", "file name is not valid UTF-8"),
        ("ok.png", None)]
    assert "error" not in items[2] and items[2]["width"] == 40
