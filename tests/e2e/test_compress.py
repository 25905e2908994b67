"""The compress tool end to end through velmora-invoke; outputs are read with Pillow and exiftool."""
import io
import json
import os
import struct
import subprocess

import pytest
from PIL import Image


def photo(w=320, h=240, seed=1):
    """Photo-like content: smooth gradients with fine noise, so encoders have real work."""
    import random
    rnd = random.Random(seed)
    im = Image.new("RGB", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            n = rnd.randint(-12, 12)
            px[x, y] = (max(0, min(255, x * 255 // w + n)), max(0, min(255, y * 255 // h + n)),
                        max(0, min(255, (x + y) * 128 // (w + h) + 60 + n)))
    return im


def compress(invoke, **request):
    status, lines, err = invoke.run("compress_image", json.dumps({"request": request}))
    return lines[-1], err


def png_ihdr(path):
    data = open(path, "rb").read()
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    chunks = []
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.append(kind.decode())
        at += 12 + length
    return depth, colour, chunks


def exif_orientation(path):
    out = subprocess.run(["exiftool", "-j", "-n", "-Orientation", str(path)], capture_output=True, text=True).stdout
    return json.loads(out)[0].get("Orientation")


def test_keep_the_source_writes_the_original_bytes(invoke, tmp_path):
    src = tmp_path / "tiny.jpg"
    photo(128, 96).save(src, quality=30, optimize=True)  # already small: re-encoding at 82 cannot gain
    line, _ = compress(invoke, input=str(src), output=str(tmp_path / "out.jpg"), format="jpeg")
    o = line["ok"]
    assert open(o["output"], "rb").read() == src.read_bytes(), "byte-identical copy of the source"
    assert (o["quality"], o["paletteSize"], o["lossless"]) == (None, None, True)
    assert o["bytesOut"] == o["bytesIn"]
    assert o["warnings"] == ["compressed output was not smaller than the source; kept original bytes"]
    assert list(o.keys()) == ["input", "output", "format", "bytesIn", "bytesOut", "width", "height", "quality",
                              "paletteSize", "lossless", "elapsedMs", "warnings"]


def test_orientation_6_is_reencoded_upright_even_when_larger(invoke, tmp_path):
    src = tmp_path / "rotated.jpg"
    exif = Image.Exif()
    exif[0x0112] = 6
    photo(64, 48).save(src, quality=20, exif=exif)
    line, _ = compress(invoke, input=str(src), output=str(tmp_path / "out.jpg"), format="jpeg", keepMetadata=True)
    o = line["ok"]
    assert o["warnings"] == [] and o["lossless"] is False and o["quality"] == 82
    out = Image.open(o["output"])
    assert out.size == (48, 64), "Pillow sees the upright size"
    assert (o["width"], o["height"]) == (48, 64)
    assert exif_orientation(o["output"]) == 1, "exiftool: the carried EXIF says upright"


@pytest.mark.parametrize("sent,used", [(0, 10), (5, 10), (None, 82), (100, 100), (255, 100)])
def test_quality_defaults_and_clamps(invoke, tmp_path, sent, used):
    src = tmp_path / "src.png"
    photo(80, 60).save(src)
    request = dict(input=str(src), output=str(tmp_path / "out.webp"), format="webp")
    if sent is not None:
        request["quality"] = sent
    line, _ = compress(invoke, **request)
    assert line["ok"]["quality"] == used
    assert Image.open(line["ok"]["output"]).format == "WEBP"


def test_palette_pngs(invoke, tmp_path):
    two = Image.new("RGB", (33, 7), (255, 0, 0))
    for x in range(0, 33, 2):
        two.putpixel((x, 3), (0, 0, 255))
    # A lossless WebP source: a PNG source could be kept as it is when it is already smaller.
    two.save(tmp_path / "two.webp", lossless=True)
    line, _ = compress(invoke, input=str(tmp_path / "two.webp"), output=str(tmp_path / "two-out.png"), format="png", quality=100)
    o = line["ok"]
    depth, colour, chunks = png_ihdr(o["output"])
    assert (depth, colour) == (1, 3), "1-bit palette"
    assert "tRNS" not in chunks
    assert o["paletteSize"] == 2 and o["lossless"] is False
    assert Image.open(o["output"]).convert("RGB").tobytes() == two.tobytes(), "Pillow reads the same pixels"

    photo(160, 120).save(tmp_path / "photo.webp", lossless=True)
    line, _ = compress(invoke, input=str(tmp_path / "photo.webp"), output=str(tmp_path / "q10.png"), format="png", quality=10)
    o = line["ok"]
    assert o["paletteSize"] <= 16
    assert len(Image.open(o["output"]).convert("RGBA").getcolors(1 << 16)) <= 16


def test_unreachable_target_warns(invoke, tmp_path):
    photo(160, 120).save(tmp_path / "p.png")
    line, _ = compress(invoke, input=str(tmp_path / "p.png"), output=str(tmp_path / "o.jpg"), format="jpeg", targetBytes=1)
    o = line["ok"]
    assert o["quality"] == 10
    assert o["warnings"] == [f"target size is not reachable: smallest output is {o['bytesOut']} bytes at quality 10"]
    line, _ = compress(invoke, input=str(tmp_path / "p.png"), output=str(tmp_path / "o2.jpg"), format="jpeg",
                       targetBytes=10_000_000)
    assert line["ok"]["quality"] == 100 and line["ok"]["warnings"] == []


def test_transparency_goes_onto_white_for_jpeg(invoke, tmp_path):
    im = Image.new("RGBA", (40, 30), (0, 0, 0, 0))
    im.save(tmp_path / "clear.png")
    line, _ = compress(invoke, input=str(tmp_path / "clear.png"), output=str(tmp_path / "o.jpg"), format="jpeg")
    assert line["ok"]["warnings"] == []
    r, g, b = Image.open(line["ok"]["output"]).convert("RGB").getpixel((20, 15))
    assert min(r, g, b) >= 250


def test_bad_inputs_each_get_their_error_and_nothing_is_overwritten(invoke, tmp_path):
    src = tmp_path / "a.jpg"
    photo(64, 48).save(src, quality=90)
    original = src.read_bytes()
    (tmp_path / "notes.jpg").write_text("not an image")
    (tmp_path / "empty.jpg").write_bytes(b"")
    os.symlink(tmp_path, tmp_path / "linked")
    os.link(src, tmp_path / "hard.jpg")
    cases = [
        (dict(input=str(tmp_path / "missing.jpg"), output=str(tmp_path / "m.jpg"), format="jpeg"), "cannot read "),
        (dict(input=str(tmp_path / "notes.jpg"), output=str(tmp_path / "n.jpg"), format="jpeg"), None),
        (dict(input=str(tmp_path / "empty.jpg"), output=str(tmp_path / "e.jpg"), format="jpeg"), None),
        (dict(input=str(src), output=str(src), format="jpeg"), "refusing to overwrite the source image"),
        (dict(input=str(src), output=str(tmp_path / "linked" / "a.jpg"), format="webp", overwrite=True),
         "refusing to overwrite the source image"),
        (dict(input=str(src), output=str(tmp_path / "hard.jpg"), format="jpeg", overwrite=True),
         "refusing to overwrite the source image"),
        (dict(input=str(src), output=str(src), format="gif"), "refusing to overwrite the source image"),
    ]
    for request, error in cases:
        line, _ = compress(invoke, **request)
        assert "error" in line, request
        if error:
            assert line["error"].startswith(error), (request, line)
    status, lines, _ = invoke.run("compress_image", json.dumps(
        {"request": dict(input=str(src), output=str(tmp_path / "q.jpg"), format="jpeg", quality=256)}))
    assert lines[-1]["error"] == ("invalid args `request` for command `compress_image`: "
                                  "invalid value: integer `256`, expected u8")
    assert src.read_bytes() == original
    assert not (tmp_path / "q.jpg").exists()

    # A NUL would end the path early: "a\0b.jpg" must not become a file named "a".
    for request in (dict(input=str(src), output=str(tmp_path / "a\u0000b.jpg"), format="jpeg"),
                    dict(input=str(src) + "\u0000x", output=str(tmp_path / "z.jpg"), format="jpeg")):
        status, lines, _ = invoke.run("compress_image", json.dumps({"request": request}))
        assert "invalid value: string" in lines[-1]["error"], lines
        assert lines[-1]["error"].endswith("expected a path without NUL characters"), lines
    assert sorted(p.name for p in tmp_path.iterdir()) == ["a.jpg", "empty.jpg", "hard.jpg", "linked", "notes.jpg"]
    status, lines, _ = invoke.run("probe_images", json.dumps({"paths": [str(src) + "\u0000"]}))
    assert lines[-1]["error"].endswith("expected a path without NUL characters")


def test_existing_output_gets_a_numbered_name(invoke, tmp_path):
    photo(64, 48).save(tmp_path / "a.png")
    (tmp_path / "out.webp").write_bytes(b"keep me")
    line, _ = compress(invoke, input=str(tmp_path / "a.png"), output=str(tmp_path / "out.webp"), format="webp")
    assert line["ok"]["output"] == str(tmp_path / "out-2.webp")
    assert (tmp_path / "out.webp").read_bytes() == b"keep me"


def test_batch_answers_in_order_with_one_event_per_item(invoke, tmp_path):
    requests = []
    for i in range(5):
        if i == 2:
            requests.append(dict(input=str(tmp_path / "missing.png"), output=str(tmp_path / "x.jpg"), format="jpeg"))
            continue
        photo(96, 64, seed=i).save(tmp_path / f"p{i}.png")
        requests.append(dict(input=str(tmp_path / f"p{i}.png"), output=str(tmp_path / f"p{i}-compressed.jpg"), format="jpeg"))
    status, lines, _ = invoke.run("compress_images", json.dumps({"requests": requests}))
    events = [l for l in lines if l.get("event") == "velmora://compress-progress"]
    assert sorted(e["payload"]["index"] for e in events) == list(range(5))
    items = lines[-1]["ok"]
    assert [i["index"] for i in items] == list(range(5))
    assert items[2]["error"].startswith("cannot read ") and items[2]["outcome"] is None
    assert all(items[i]["outcome"] for i in (0, 1, 3, 4))
    status, lines, _ = invoke.run("compress_images", json.dumps({"requests": []}))
    assert lines == [{"ok": []}]


def test_cancel_mid_batch(invoke, tmp_path):
    photo(1200, 900).save(tmp_path / "big.png")
    requests = [dict(input=str(tmp_path / "big.png"), output=str(tmp_path / f"o{i}.jpg"), format="jpeg") for i in range(40)]
    proc = invoke.session()
    proc.stdin.write(json.dumps({"id": 1, "cmd": "compress_images", "args": {"requests": requests}}) + "\n")
    proc.stdin.flush()
    while True:
        line = json.loads(proc.stdout.readline())
        if line.get("event") == "velmora://compress-progress":
            break
    proc.stdin.write(json.dumps({"id": 2, "cmd": "cancel_compress"}) + "\n")
    proc.stdin.close()
    rest = [json.loads(l) for l in proc.stdout.read().splitlines()]
    proc.wait(timeout=120)
    answers = {l["id"]: l for l in rest if "id" in l}
    assert answers[2]["ok"] is True
    items = answers[1]["ok"]
    assert len(items) == 40
    cancelled = [i for i in items if i["cancelled"]]
    assert cancelled, "items not yet started come back cancelled"
    assert all(i["outcome"] is None and i["error"] is None for i in cancelled)
    events = [l for l in rest if l.get("event") == "velmora://compress-progress"]
    assert len(events) == 39, "one event per item (the first was read above)"
    assert not any((tmp_path / f"o{i['index']}.jpg").exists() for i in cancelled)


def test_a_folder_fifo_device_or_oversize_source_is_refused_at_once(invoke, tmp_path, unreadable_sources):
    for fmt in ("jpeg", "gif"):
        for label, path, reason in unreadable_sources:
            request = dict(input=path, output=str(tmp_path / f"{label}-out.{fmt}"), format=fmt)
            # A FIFO once held its worker for ever; the timeout only stops a hang from stalling the suite.
            status, lines, _ = invoke.run("compress_image", json.dumps({"request": request}), timeout=10)
            if fmt == "gif" and label == "over-size":
                assert "error" in lines[-1]  # the GIF path reads whole files by its own bound
            else:
                assert lines[-1] == {"error": f"cannot read {path}: {reason}"}, (label, fmt)
            assert not (tmp_path / f"{label}-out.{fmt}").exists()
    requests = [dict(input=path, output=str(tmp_path / f"{label}.webp"), format="webp")
                for label, path, _ in unreadable_sources]
    status, lines, _ = invoke.run("compress_images", json.dumps({"requests": requests}), timeout=10)
    items = lines[-1]["ok"]
    assert [i["error"] for i in items] == [f"cannot read {p}: {r}" for _, p, r in unreadable_sources]
    assert not any(i["cancelled"] for i in items)


def test_hundreds_of_queued_single_compresses_all_answer_within_a_low_bound(invoke, tmp_path):
    """Independent commands share one bound on image work: with two slots, 300 lines queue and
    every one of them is answered."""
    for i in range(30):
        photo(96, 64, seed=i).save(tmp_path / f"p{i}.jpg", quality=90)
    invoke.env["VELMORA_IMAGE_SLOTS"] = "2"
    proc = invoke.session()
    lines = [json.dumps({"id": n, "cmd": "compress_image", "args": {"request": {
        "input": str(tmp_path / f"p{n % 30}.jpg"), "output": str(tmp_path / "out" / f"o{n}.webp"), "format": "webp"}}})
        for n in range(300)]
    out, _ = proc.communicate("\n".join(lines) + "\n", timeout=240)
    answers = [json.loads(l) for l in out.splitlines()]
    assert sorted(a["id"] for a in answers) == list(range(300))
    assert all("ok" in a for a in answers), [a for a in answers if "ok" not in a][:3]
    assert len(list((tmp_path / "out").iterdir())) == 300


def test_a_long_strip_is_checked_against_the_format_before_decoding(invoke, tmp_path):
    """A 2,000,000 x 2 strip: WebP cannot hold it and says so from the headers; PNG can (libpng's
    own default limit of a million a side does not apply), and Pillow reads the result."""
    src = tmp_path / "strip.tif"
    Image.new("RGB", (2_000_000, 2), (200, 40, 10)).save(src)
    line, _ = compress(invoke, input=str(src), output=str(tmp_path / "s.webp"), format="webp")
    assert line == {"error": "WebP dimensions 2000000x2 exceed the 16383px limit"}
    line, _ = compress(invoke, input=str(src), output=str(tmp_path / "s.png"), format="png", quality=100)
    assert "ok" in line, line
    with Image.open(tmp_path / "s.png") as im:
        assert im.size == (2_000_000, 2)


def damaged_heic(tmp_path):
    """A libheif-encoded photo with six bits flipped in the back three quarters of its HEVC data."""
    import random
    png = tmp_path / "src.png"
    photo(640, 480).save(png)
    heic = tmp_path / "photo.heic"
    subprocess.run(["/usr/bin/convert", str(png), str(heic)], check=True)
    data = bytearray(heic.read_bytes())
    at = 0
    while True:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"mdat":
            break
        at += size
    start, end = at + 8, at + size
    rnd = random.Random(1)
    for _ in range(6):
        data[rnd.randrange(start + (end - start) // 4, end)] ^= 1 << rnd.randrange(8)
    bad = tmp_path / "bad.heic"
    bad.write_bytes(bytes(data))
    return bad


def test_a_damaged_heic_gives_the_same_answer_whatever_the_heap_held(invoke, tmp_path):
    """The decoder leaves the blocks of a damaged slice unwritten; an output must not show what
    memory held before, so the answer does not change with the allocator's fill byte."""
    src = damaged_heic(tmp_path)
    answers = []
    for perturb in (None, "85", "170"):
        invoke.env.pop("MALLOC_PERTURB_", None)
        if perturb:
            invoke.env["MALLOC_PERTURB_"] = perturb
        out = tmp_path / f"out-{perturb}.png"
        line, _ = compress(invoke, input=str(src), output=str(out), format="png")
        answers.append(line.get("error") or out.read_bytes())
    assert answers[0] == answers[1] == answers[2]
    assert answers[0] == "cannot decode image: invalid or corrupt image data"
