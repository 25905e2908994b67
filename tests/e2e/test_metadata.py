"""The metadata tool end to end through velmora-invoke, with exiftool and Pillow as the independent readers."""
import io
import json
import subprocess

import pytest
from PIL import Image, ImageCms

FORMATS = {"jpeg": "jpg", "png": "png", "webp": "webp", "tiff": "tif"}
TAGS = ["-Make=Exampla", "-Model=EXAMPLA Z5", "-FocalLength=50", "-FNumber=2.8", "-Artist=Someone",
        "-DateTimeOriginal=2024:03:01 09:05:07", "-GPSLatitude=35.5", "-GPSLatitudeRef=S", "-GPSLongitude=0.5",
        "-GPSLongitudeRef=W", "-GPSAltitude=12", "-XMP:CreatorTool=Painter", "-XMP:GPSLatitude=35.5 S",
        "-XMP:GPSLongitude=0.5 W", "-Orientation#=6"]


def photo(w=48, h=32):
    im = Image.new("RGB", (w, h))
    im.putdata([((x * 5) % 256, (y * 7) % 256, (x * y) % 256) for y in range(h) for x in range(w)])
    return im


def tagged(tmp_path, fmt):
    """A small photo of the format with an sRGB profile, GPS, camera, XMP and (JPEG) a thumbnail and IPTC."""
    path = tmp_path / f"photo.{FORMATS[fmt]}"
    icc = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
    options = {"lossless": True} if fmt == "webp" else {}
    photo().save(path, icc_profile=icc, **options)
    extra = []
    if fmt == "jpeg":
        thumb = tmp_path / "thumb.jpg"
        photo(16, 12).save(thumb)
        extra = [f"-ThumbnailImage<={thumb}", "-IPTC:City=Exampleville"]
    subprocess.run(["exiftool", "-q", "-q", "-overwrite_original", *TAGS, *extra, str(path)], check=True)
    return path


def exiftool_json(path):
    out = subprocess.run(["exiftool", "-j", "-G1", "-a", str(path)], capture_output=True, text=True, check=True).stdout
    return json.loads(out)[0]


def gps_keys(tags):
    return sorted(k for k in tags if "GPS" in k)


def pixels(path):
    with Image.open(path) as im:
        return im.convert("RGB").tobytes()


def invoke_ok(invoke, command, args):
    status, lines, err = invoke.run(command, json.dumps(args))
    assert "ok" in lines[-1], (lines[-1], err)
    return lines


@pytest.mark.parametrize("fmt", FORMATS)
def test_inspect_finds_location_camera_and_profile(invoke, tmp_path, fmt):
    src = tagged(tmp_path, fmt)
    report = invoke_ok(invoke, "exif_inspect_image", {"path": str(src)})[-1]["ok"]
    assert report["format"] == fmt
    assert (report["width"], report["height"], report["orientation"]) == (32, 48, 6)
    assert report["hasGps"] and report["gps"]["latitude"] == pytest.approx(-35.5)
    assert report["gps"]["formatted"] == "35.50000° S, 0.50000° W"
    assert {"gps", "device", "datetime", "software"} <= set(report["riskFlags"])
    assert report["cameraSummary"] == "EXAMPLA Z5 · 50 mm f/2.8"
    assert report["hasIccProfile"] and report["iccProfileName"], "exiftool wrote an sRGB profile"
    assert any(i["key"] == "xmp.creatorTool" for i in report["groups"]["xmpIptc"])
    if fmt == "jpeg":
        thumb = exiftool_json(src)["IFD1:ThumbnailLength"]
        assert report["embeddedThumbnailBytes"] == thumb
        assert "thumbnail" in report["riskFlags"]


@pytest.mark.parametrize("fmt", ["jpeg", "png", "webp"])
def test_clean_all_keeps_pixels_profile_and_orientation(invoke, tmp_path, fmt):
    src = tagged(tmp_path, fmt)
    before = src.read_bytes()
    out = tmp_path / f"clean.{FORMATS[fmt]}"
    lines = invoke_ok(invoke, "exif_clean_image", {"request": {"input": str(src), "output": str(out)}})
    o = lines[-1]["ok"]
    assert (o["lossless"], o["iccPreserved"], o["skipped"], o["output"]) == (True, True, False, str(out))
    assert o["metadataRemovedBytes"] == o["bytesIn"] - o["bytesOut"] > 0
    tags = exiftool_json(out)
    assert gps_keys(tags) == [], "exiftool finds no GPS"
    assert "IFD0:Make" not in tags and "XMP-xmp:CreatorTool" not in tags
    assert tags.get("IFD0:Orientation") == "Rotate 90 CW", "the minimal orientation block"
    assert "ICC_Profile:ProfileDescription" in tags
    assert pixels(out) == pixels(src), "Pillow decodes the same pixels"
    assert src.read_bytes() == before
    report = invoke_ok(invoke, "exif_inspect_image", {"path": str(out)})[-1]["ok"]
    assert (report["hasRemovableAll"], report["metadataBytes"], report["riskFlags"]) == (False, 0, [])


@pytest.mark.parametrize("fmt", ["jpeg", "png", "webp"])
def test_gps_only_removes_location_and_nothing_else(invoke, tmp_path, fmt):
    src = tagged(tmp_path, fmt)
    out = tmp_path / f"nogps.{FORMATS[fmt]}"
    o = invoke_ok(invoke, "exif_clean_image",
                  {"request": {"input": str(src), "output": str(out), "mode": "gpsOnly"}})[-1]["ok"]
    assert o["bytesOut"] <= o["bytesIn"]
    before, after = exiftool_json(src), exiftool_json(out)
    assert gps_keys(after) == []
    ignored = ("System:", "File:", "ExifTool:", "Composite:", "SourceFile", "RIFF:", "XMP-x:")
    keep = lambda tags: {k: v for k, v in tags.items() if "GPS" not in k and not k.startswith(ignored)}
    assert keep(after) == keep(before)
    assert pixels(out) == pixels(src)
    skipped = invoke_ok(invoke, "exif_clean_image",
                        {"request": {"input": str(out), "output": str(tmp_path / "again"), "mode": "gpsOnly"}})
    assert skipped[-1]["ok"]["skipReason"] == "noGpsFound"


def test_in_place_clean_replaces_the_source(invoke, tmp_path):
    src = tagged(tmp_path, "jpeg")
    before = pixels(src)
    o = invoke_ok(invoke, "exif_clean_image", {"request": {"input": str(src), "output": str(src), "overwrite": True,
                                                          "keepIcc": False, "heicWindowsPolicy": "skip"}})[-1]["ok"]
    assert (o["overwritten"], o["output"], o["iccPreserved"]) == (True, str(src), False)
    assert gps_keys(exiftool_json(src)) == [] and pixels(src) == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["photo.jpg", "thumb.jpg"]


def test_bake_pixels_reencodes_upright_without_exif(invoke, tmp_path):
    src = tagged(tmp_path, "png")
    out = tmp_path / "baked.png"
    o = invoke_ok(invoke, "exif_clean_image", {"request": {"input": str(src), "output": str(out),
                                                          "orientationPolicy": "bakePixels"}})[-1]["ok"]
    assert (o["warnings"], o["lossless"]) == (["orientationBaked"], True)
    with Image.open(out) as im:
        assert im.size == (32, 48)
    assert "IFD0:Orientation" not in exiftool_json(out)


def test_batches_report_each_file_and_emit_one_event_each(invoke, tmp_path):
    src = tagged(tmp_path, "jpeg")
    missing = tmp_path / "missing.jpg"
    lines = invoke_ok(invoke, "exif_inspect_images", {"paths": [str(src), str(missing)]})
    events = [l for l in lines if "event" in l]
    assert {e["event"] for e in events} == {"velmora://exif-inspect-progress"} and len(events) == 2
    answer = lines[-1]["ok"]
    assert [a["index"] for a in answer] == [0, 1] and all(a["total"] == 2 for a in answer)
    assert "report" in answer[0] and "error" not in answer[0]
    assert answer[1]["error"] == f"cannot read {missing}: No such file or directory" and "report" not in answer[1]
    requests = [{"input": str(src), "output": str(tmp_path / "a.jpg")}, [str(missing), str(tmp_path / "b.jpg")]]
    lines = invoke_ok(invoke, "exif_clean_images", {"requests": requests})
    answer = lines[-1]["ok"]
    assert len([l for l in lines if l.get("event") == "velmora://exif-clean-progress"]) == 2
    assert answer[0]["outcome"]["output"] == str(tmp_path / "a.jpg") and answer[1]["error"].startswith("cannot read")
    assert invoke_ok(invoke, "exif_clean_images", {"requests": []})[-1] == {"ok": []}
    assert invoke_ok(invoke, "cancel_exif_clean", {})[-1] == {"ok": False}


def test_bad_requests_and_inputs(invoke, tmp_path):
    status, lines, _ = invoke.run("exif_clean_image", json.dumps({"request": {"input": "a", "output": "b",
                                                                             "heicWindowsPolicy": "never"}}))
    assert lines[-1]["error"].startswith("invalid args `request` for command `exif_clean_image`: unknown variant `never`")
    text = tmp_path / "note.txt"
    text.write_text("hello")
    status, lines, _ = invoke.run("exif_inspect_image", json.dumps({"path": str(text)}))
    assert lines[-1]["error"] == "unsupported or unrecognized image format (expected JPEG, PNG, WebP, HEIC, or TIFF)"


def heic_photo(tmp_path):
    """A HEIC written by ImageMagick (libheif), tagged by exiftool."""
    png = tmp_path / "src.png"
    photo().save(png)
    path = tmp_path / "photo.heic"
    subprocess.run(["/usr/bin/convert", str(png), str(path)], check=True)
    subprocess.run(["exiftool", "-q", "-q", "-overwrite_original", "-Make=Exampla", "-GPSLatitude=35.5",
                    "-GPSLatitudeRef=S", "-GPSLongitude=0.5", "-GPSLongitudeRef=W", "-XMP:CreatorTool=Painter",
                    str(path)], check=True)
    return path


def decoded_rgb(path):
    """Pixels as ImageMagick decodes them (Pillow reads no HEIC here)."""
    out = subprocess.run(["/usr/bin/convert", str(path), "rgb:-"], capture_output=True, check=True).stdout
    return out


@pytest.mark.parametrize("fmt", ["tiff", "heic"])
@pytest.mark.parametrize("mode", ["all", "gpsOnly"])
def test_heic_and_tiff_copy_without_reencoding(invoke, tmp_path, fmt, mode):
    src = heic_photo(tmp_path) if fmt == "heic" else tagged(tmp_path, fmt)
    out = tmp_path / f"clean-{mode}.{src.suffix[1:]}"
    o = invoke_ok(invoke, "exif_clean_image",
                  {"request": {"input": str(src), "output": str(out), "mode": mode}})[-1]["ok"]
    assert (o["lossless"], o["warnings"], o["outputFormat"]) == (True, [], fmt)
    tags = exiftool_json(out)
    assert gps_keys(tags) == [] and "ExifTool:Warning" not in tags and "ExifTool:Error" not in tags
    assert ("IFD0:Make" in tags) == (mode == "gpsOnly")
    assert ("XMP-xmp:CreatorTool" in tags) == (mode == "gpsOnly")
    assert decoded_rgb(out) == decoded_rgb(src), "ImageMagick decodes the same pixels"


def test_heic_reencodes_without_the_profile_step(invoke, tmp_path):
    src = heic_photo(tmp_path)
    out = tmp_path / "re.heic"
    o = invoke_ok(invoke, "exif_clean_image",
                  {"request": {"input": str(src), "output": str(out), "keepIcc": False}})[-1]["ok"]
    assert (o["lossless"], o["iccPreserved"], o["warnings"]) == (False, False, ["heicReencoded"])
    assert gps_keys(exiftool_json(out)) == [] and len(decoded_rgb(out)) == 48 * 32 * 3
