"""Probing, thumbnails, the start-up trimming of the thumbnail cache and the shared output writing
through velmora-invoke, checked with Pillow."""
import json
import os
import pathlib
import stat
import time

from PIL import Image


def answer(lines):
    assert "ok" in lines[-1], lines[-1]
    return lines[-1]["ok"]


def test_a_turned_photo_is_probed_and_thumbnailed_upright(invoke, tmp_path):
    upright = Image.new("RGB", (900, 600), (30, 60, 200))
    upright.paste((250, 240, 20), (0, 0, 300, 200))  # a yellow top-left corner
    exif = Image.Exif()
    exif[0x0112] = 6
    photo = tmp_path / "turned.jpg"
    upright.transpose(Image.Transpose.ROTATE_90).save(photo, quality=90, exif=exif.tobytes())

    status, lines, _ = invoke.run("probe_images", json.dumps({"paths": [str(photo), str(tmp_path / "gone.png")]}))
    assert status == 0
    found, gone = answer(lines)
    assert (found["width"], found["height"], found["format"], found["error"]) == (900, 600, "jpeg", None)
    assert gone["error"].startswith(f"cannot read {tmp_path / 'gone.png'}: ")

    status, lines, _ = invoke.run("get_thumbnail", json.dumps({"path": str(photo), "maxEdge": 300}))
    assert status == 0
    thumbnail = pathlib.Path(answer(lines))
    assert thumbnail.parent == pathlib.Path(invoke.env["XDG_CACHE_HOME"]) / "app.velmora.desktop" / "thumbnails"
    with Image.open(thumbnail) as seen:
        assert (seen.format, seen.size) == ("JPEG", (300, 200))
        r, g, b = seen.convert("RGB").getpixel((20, 20))
        assert r > 200 and b < 80, "Pillow sees the yellow corner at the top left"


def test_start_up_trims_the_thumbnail_cache_to_its_newest_600(invoke):
    cache = pathlib.Path(invoke.env["XDG_CACHE_HOME"]) / "app.velmora.desktop" / "thumbnails"
    (cache / "keep").mkdir(parents=True)
    for i in range(650):
        p = cache / f"{i:024x}.jpg"
        p.write_bytes(b"x")
        os.utime(p, (1_000_000 + i, 1_000_000 + i))
    session = invoke.session()
    try:
        deadline = time.monotonic() + 20
        while sum(1 for p in cache.iterdir() if p.is_file()) > 600 and time.monotonic() < deadline:
            time.sleep(0.05)
    finally:
        session.communicate("", timeout=30)
    names = {p.name for p in cache.iterdir()}
    assert len(names) == 601, "600 files and the folder"
    assert "keep" in names
    assert f"{49:024x}.jpg" not in names and f"{50:024x}.jpg" in names


def test_probing_and_thumbnails_of_a_folder_fifo_device_or_oversize_file_answer_at_once(invoke, unreadable_sources):
    paths = [path for _, path, _ in unreadable_sources]
    status, lines, _ = invoke.run("probe_images", json.dumps({"paths": paths}), timeout=10)
    records = answer(lines)
    for (label, path, reason), record in zip(unreadable_sources, records):
        want = f"cannot read {path}: {reason}" if label == "over-size" else f"cannot open image: {path}"
        assert record["error"] == want, label
    for label, path, _ in unreadable_sources:
        status, lines, _ = invoke.run("get_thumbnail", json.dumps({"path": path, "maxEdge": 200}), timeout=10)
        assert "error" in lines[-1], label


def test_overwrite_never_replaces_a_fifo_or_device_at_the_output_path(invoke, tmp_path):
    """Run as root a rename over /dev/null would replace the machine's own; the targets here are
    made in tmp_path (a FIFO, links to a FIFO and to /dev/null, a device node where allowed)."""
    Image.new("RGB", (8, 6), (200, 30, 30)).save(tmp_path / "src.png")
    fifo = tmp_path / "pipe.png"
    os.mkfifo(fifo)
    os.symlink(fifo, tmp_path / "pipe-link.png")
    os.symlink("/dev/null", tmp_path / "null-link.png")
    targets = [fifo, tmp_path / "pipe-link.png", tmp_path / "null-link.png"]
    try:
        os.mknod(tmp_path / "null.png", stat.S_IFCHR | 0o666, os.makedev(1, 3))
        targets.append(tmp_path / "null.png")
    except OSError:  # not allowed here
        pass
    commands = [("compress_image", dict(format="png")), ("convert_image", dict(format="png"))]
    for command, settings in commands:
        for target in targets:
            kind = stat.S_IFMT(os.lstat(target).st_mode)
            request = dict(input=str(tmp_path / "src.png"), output=str(target), overwrite=True, **settings)
            status, lines, _ = invoke.run(command, json.dumps({"request": request}))
            assert lines[-1] == {"error": f"cannot write {target}: not a regular file"}, (command, target)
            assert stat.S_IFMT(os.lstat(target).st_mode) == kind, (command, target)
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(["src.png"] + [t.name for t in targets])


# A 640×480 HEIC whose one HEVC slice is filtered (deblocking and SAO), and byte changes to it (offset:
# new byte) after which the slice ends early without any warning from the decoder.
PHOTO_HEIC = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "heic" / "photo.heic"
DAMAGED_HEIC = {
    "five bytes": {38669: 10, 66612: 98, 67744: 72, 71489: 251, 75102: 250},
    "four bytes in a row": {55436: 82, 55437: 91, 55438: 75, 55439: 113},
}


def test_a_heic_whose_slice_ends_early_is_refused_whatever_the_heap_held(invoke, tmp_path):
    """The HEVC decoder leaves the blocks after the damage unwritten in memory it allocates itself:
    conversions and thumbnails must not show what that memory held before, and refuse the
    picture; the intact photo gives the same pixels each time."""
    sources = {"intact": PHOTO_HEIC}
    for label, changes in DAMAGED_HEIC.items():
        data = bytearray(PHOTO_HEIC.read_bytes())
        for at, byte in changes.items():
            data[at] = byte
        sources[label] = tmp_path / f"{len(sources)}.heic"
        sources[label].write_bytes(bytes(data))
    for label, src in sources.items():
        seen = []
        for perturb in (None, "85", "170"):
            invoke.env.pop("MALLOC_PERTURB_", None)
            if perturb:
                invoke.env["MALLOC_PERTURB_"] = perturb
            invoke.env["XDG_CACHE_HOME"] = str(tmp_path / f"cache-{label}-{perturb}")
            out = tmp_path / f"{label}-{perturb}.png"
            _, lines, _ = invoke.run("convert_image", json.dumps(
                {"request": {"input": str(src), "output": str(out), "format": "png"}}))
            converted = lines[-1].get("error") or Image.open(out).tobytes()
            _, lines, _ = invoke.run("get_thumbnail", json.dumps({"path": str(src), "maxEdge": 200}))
            thumbnail = lines[-1].get("error") or pathlib.Path(lines[-1]["ok"]).read_bytes()
            seen.append((converted, thumbnail))
        assert seen[0] == seen[1] == seen[2], label
        if label == "intact":
            assert all(isinstance(answer, bytes) for answer in seen[0]), seen[0]
        else:
            assert seen[0] == ("cannot decode image: invalid or corrupt image data",
                               f"cannot generate thumbnail for {src}"), label
