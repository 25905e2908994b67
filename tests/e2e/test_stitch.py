"""The stitch tool end to end through velmora-invoke; outputs are read back with Pillow."""
import json
import os

import pytest
from PIL import Image


def stitch(invoke, command="stitch_images", **request):
    _, lines, _ = invoke.run(command, json.dumps({"request": request}))
    return lines[-1]


@pytest.fixture
def photos(tmp_path):
    red = tmp_path / "red.png"
    Image.new("RGB", (40, 20), (255, 0, 0)).save(red)
    blue = tmp_path / "blue.png"
    Image.new("RGB", (20, 40), (0, 0, 255)).save(blue)
    return red, blue


def two_columns(red, blue):
    return [{"input": str(red), "x": 0, "y": 0, "width": 40, "height": 40, "fit": "contain"},
            {"input": str(blue), "x": 40, "y": 0, "width": 40, "height": 40}]


def test_a_two_column_png_keeps_transparency_and_answers_every_key(invoke, tmp_path, photos):
    out = tmp_path / "stitched.png"
    r = stitch(invoke, output=str(out), canvasWidth=80, canvasHeight=40, transparentBackground=True,
               format="png", quality=5, slots=two_columns(*photos))["ok"]
    assert list(r.keys()) == ["output", "format", "width", "height", "bytesOut", "slotCount", "quality", "lossless",
                              "elapsedMs", "warnings"]
    assert (r["output"], r["width"], r["height"], r["slotCount"], r["quality"], r["lossless"], r["warnings"]) == \
        (str(out), 80, 40, 2, None, True, [])
    assert r["bytesOut"] == out.stat().st_size
    image = Image.open(out).convert("RGBA")
    assert image.getpixel((20, 20)) == (255, 0, 0, 255)
    assert image.getpixel((20, 2)) == (0, 0, 0, 0)  # above the contained 40 × 20 image
    assert image.getpixel((60, 20)) == (0, 0, 255, 255)


def test_jpeg_flattens_with_one_warning_quality_clamped_and_taken_names_numbered(invoke, tmp_path, photos):
    out = tmp_path / "stitched.png"
    out.write_bytes(b"keep me")
    request = dict(output=str(out), canvasWidth=80, canvasHeight=40, background="#0f0", transparentBackground=True,
                   format="jpeg", quality=5, slots=two_columns(*photos))
    r = stitch(invoke, **request)["ok"]
    assert r["output"] == str(tmp_path / "stitched-2.png")
    assert (r["quality"], r["lossless"]) == (10, False)
    assert r["warnings"] == [{"code": "alphaFlattened",
                              "detail": "JPEG does not support transparency; flattened onto background color"}]
    assert out.read_bytes() == b"keep me"
    with Image.open(r["output"]) as image:
        assert image.format == "JPEG"  # the extension is not adjusted
        r_, g, b = image.getpixel((20, 2))
        assert g > 200 and r_ < 50 and b < 50
    replaced = stitch(invoke, **{**request, "overwrite": True, "quality": 100})["ok"]
    assert (replaced["output"], replaced["quality"]) == (str(out), 100)
    assert Image.open(out).format == "JPEG"
    no_quality = {k: v for k, v in request.items() if k != "quality"}
    assert stitch(invoke, **{**no_quality, "format": "webp"})["ok"]["quality"] == 92


def test_an_output_naming_a_slot_file_is_refused_before_decoding(invoke, tmp_path, photos):
    red, blue = photos
    os.link(blue, tmp_path / "blue-link.png")
    spellings = [str(red), str(tmp_path / "." / "red.png"), str(tmp_path / "blue-link.png")]
    before = red.read_bytes()
    for output in spellings:
        r = stitch(invoke, output=output, canvasWidth=80, canvasHeight=40, format="png", overwrite=True,
                   slots=two_columns(red, blue))
        assert r == {"error": "output path must not overwrite a source image"}, output
    assert red.read_bytes() == before


@pytest.mark.parametrize("request_, error", [
    ({"canvasWidth": 1, "canvasHeight": 1, "slots": []},
     "invalid args `request` for command `stitch_images`: missing field `format`"),
    ({"canvasWidth": 1, "canvasHeight": 1, "format": "gif", "slots": []},
     "invalid args `request` for command `stitch_images`: unknown variant `gif`, expected one of `jpeg`, `png`, `webp`"),
    ({"canvasWidth": 1, "canvasHeight": 1, "format": "png", "slots": []},
     "at least one image is required to stitch"),
    ({"canvasWidth": 20000, "canvasHeight": 20000, "format": "png", "slots": [
        {"input": "/nonexistent.png", "x": 0, "y": 0, "width": 1, "height": 1}]},
     "output canvas 20000x20000 (400.0MP) exceeds the 100MP safety limit"),
])
def test_bad_requests_answer_their_texts_and_write_nothing(invoke, tmp_path, request_, error):
    r = stitch(invoke, output=str(tmp_path / "out.png"), **request_)
    assert r["error"] == error
    assert not (tmp_path / "out.png").exists()


def test_the_array_form_of_a_slot_and_a_missing_slot_file(invoke, tmp_path, photos):
    red, _ = photos
    out = tmp_path / "o.webp"
    r = stitch(invoke, output=str(out), canvasWidth=40, canvasHeight=40, format="webp",
               slots=[[str(red), 0, 0, 40, 40, 8, "cover"]])["ok"]
    assert (r["width"], r["height"], r["quality"]) == (40, 40, 92)
    missing = str(tmp_path / "gone.png")
    r = stitch(invoke, output=str(tmp_path / "o2.png"), canvasWidth=40, canvasHeight=40, format="png",
               slots=[[str(red), 0, 0, 40, 40], [missing, 0, 0, 40, 40]])
    assert r["error"] == f"cannot read slot #2 ({missing}): No such file or directory"
    assert not (tmp_path / "o2.png").exists()


def test_the_clipboard_file_is_removed_also_when_the_copy_fails_headless(invoke, tmp_path, photos):
    folder = tmp_path / "cache" / "app.velmora.desktop" / "stitch-clipboard"
    request = dict(canvasWidth=80, canvasHeight=40, background=None, slots=two_columns(*photos))
    big = stitch(invoke, "stitch_copy_clipboard", **{**request, "canvasWidth": 20000, "canvasHeight": 20000})
    assert big["error"] == "output canvas 20000x20000 (400.0MP) exceeds the 100MP safety limit"
    assert not folder.exists()
    for _ in range(2):
        r = stitch(invoke, "stitch_copy_clipboard", **request)
        assert r == {"error": "cannot copy image: no display is available"}
        assert folder.is_dir() and list(folder.iterdir()) == []


def test_warnings_are_kept_once_each_with_the_first_detail(invoke, tmp_path):
    three, two, deep = tmp_path / "three.tif", tmp_path / "two.tif", tmp_path / "deep.png"
    pages = [Image.new("RGB", (20, 20), c) for c in ((255, 0, 0), (0, 255, 0), (0, 0, 255))]
    pages[0].save(three, save_all=True, append_images=pages[1:])
    pages[0].save(two, save_all=True, append_images=pages[1:2])
    Image.new("I;16", (20, 20), 40000).save(deep)
    slots = [{"input": str(p), "x": 20 * i, "y": 0, "width": 20, "height": 20} for i, p in enumerate((three, two, deep))]
    r = stitch(invoke, output=str(tmp_path / "o.png"), canvasWidth=60, canvasHeight=20, format="png", slots=slots)["ok"]
    assert r["warnings"] == [
        {"code": "multiPage", "detail": "multi-page image detected (3 pages); used first page"},
        {"code": "bitDepth", "detail": "16-bit source converted to 8-bit sRGB"},
    ]
    assert Image.open(tmp_path / "o.png").convert("RGB").getpixel((30, 10)) == (255, 0, 0)
