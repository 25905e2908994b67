"""The rotate tool end to end through velmora-invoke; Pillow's own transposes are the reference."""
import json
import os
import stat

from PIL import Image

T = Image.Transpose


def asymmetric(w=6, h=4):
    """Every pixel a different colour, so any wrong turn or mirror shows."""
    im = Image.new("RGB", (w, h))
    for y in range(h):
        for x in range(w):
            im.putpixel((x, y), (x * 40, y * 60, 255 - x * 10 - y * 30))
    return im


def rotate(invoke, **request):
    status, lines, err = invoke.run("rotate_image", json.dumps({"request": request}))
    return lines[-1]


def test_each_turn_and_mirror_moves_the_pixels_as_pillow_does(invoke, tmp_path):
    src = tmp_path / "src.png"
    image = asymmetric()
    image.save(src)
    # Pillow's ROTATE_90 turns counter-clockwise; ours turn clockwise.
    cases = [
        (dict(rotate=0), []), (dict(rotate=360), []), (dict(rotate=90), [T.ROTATE_270]),
        (dict(rotate=450), [T.ROTATE_270]), (dict(rotate=180), [T.ROTATE_180]), (dict(rotate=270), [T.ROTATE_90]),
        (dict(flipH=True), [T.FLIP_LEFT_RIGHT]), (dict(flipV=True), [T.FLIP_TOP_BOTTOM]),
        (dict(flipH=True, flipV=True), [T.ROTATE_180]),
        (dict(rotate=90, flipH=True), [T.ROTATE_270, T.FLIP_LEFT_RIGHT]),
        (dict(rotate=270, flipV=True), [T.ROTATE_90, T.FLIP_TOP_BOTTOM]),
    ]
    for n, (transform, steps) in enumerate(cases):
        o = rotate(invoke, input=str(src), output=str(tmp_path / f"o{n}.png"), format="png", **transform)["ok"]
        want = image
        for step in steps:
            want = want.transpose(step)
        got = Image.open(o["output"]).convert("RGB")
        assert got.tobytes() == want.tobytes(), transform
        assert (o["sourceWidth"], o["sourceHeight"], o["width"], o["height"]) == (6, 4, *want.size), transform
        assert (o["quality"], o["lossless"], o["overwritten"]) == (None, True, False)


def test_in_place_through_a_symlink_keeps_mode_and_leaves_no_temporary_file(invoke, tmp_path):
    src = tmp_path / "photo.jpg"
    exif = Image.Exif()
    exif[0x0112] = 6
    asymmetric(40, 30).save(src, quality=95, exif=exif)  # displayed 30 × 40
    os.chmod(src, 0o600)
    os.symlink(src, tmp_path / "link.jpg")
    o = rotate(invoke, input=str(src), output=str(tmp_path / "link.jpg"), format="jpeg", rotate=90, overwrite=True)["ok"]
    assert (o["overwritten"], o["output"], o["quality"]) == (True, str(tmp_path / "link.jpg"), 92)
    assert list(o) == ["input", "output", "overwritten", "sourceFormat", "format", "bytesIn", "bytesOut",
                       "sourceWidth", "sourceHeight", "width", "height", "quality", "lossless", "elapsedMs", "warnings"]
    assert (o["sourceWidth"], o["sourceHeight"], o["width"], o["height"]) == (30, 40, 40, 30)
    assert os.path.islink(tmp_path / "link.jpg")
    out = Image.open(src)
    assert out.size == (40, 30) and "exif" not in out.info, "Pillow: turned from its displayed orientation, no EXIF"
    assert stat.S_IMODE(os.stat(src).st_mode) == 0o600
    assert sorted(os.listdir(tmp_path)) == ["link.jpg", "photo.jpg"]


def test_reading_errors_and_refusals(invoke, tmp_path):
    src = tmp_path / "a.png"
    asymmetric().save(src)
    before = src.read_bytes()
    transparent = tmp_path / "clear.png"
    Image.new("RGBA", (4, 4), (0, 0, 0, 0)).save(transparent)
    cases = [
        (dict(input=str(src), output=str(src), format="png", rotate=90), "refusing to overwrite the source image"),
        (dict(input=str(src), output=str(src), format="png", rotate=405, overwrite=True),
         "unsupported rotation angle: 45"),
        (dict(input=str(src), output=str(src), format="png", rotate=-90, overwrite=True),
         "invalid args `request` for command `rotate_image`: invalid value: integer `-90`, expected u16"),
        (dict(input=str(src), output=str(tmp_path / "o.png"), format="png", background="blue"),
         "invalid background color: blue"),
        ([str(src), str(tmp_path / "o.png"), 90, False],
         "invalid args `request` for command `rotate_image`: invalid length 5, expected struct RotateRequest with 9 elements"),
    ]
    for request, text in cases:
        status, lines, _ = invoke.run("rotate_image", json.dumps({"request": request}))
        assert lines[-1] == {"error": text}, request
    assert src.read_bytes() == before
    o = rotate(invoke, input=str(transparent), output=str(tmp_path / "c.jpg"), format="jpeg")["ok"]
    assert o["warnings"] == [{"code": "alphaFlattened", "detail": "#FFFFFF"}]
    o = rotate(invoke, input=str(src), output=str(tmp_path / "w.webp"), format="webp", rotate=180)["ok"]
    assert o["quality"] == 92
    status, lines, _ = invoke.run("cancel_rotate")
    assert lines == [{"ok": False}]
