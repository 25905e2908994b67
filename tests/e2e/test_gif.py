"""gif_probe through velmora-invoke on GIFs written by Pillow and by gifsicle."""
import json
import shutil
import subprocess

import pytest
from PIL import Image


def probe(invoke, path):
    status, lines, err = invoke.run("gif_probe", json.dumps({"path": str(path)}))
    return lines[-1]


def frames(colours, size=(24, 16)):
    return [Image.new("RGB", size, c) for c in colours]


def save(path, images, **options):
    images[0].save(path, save_all=True, append_images=images[1:], **options)
    return path


@pytest.mark.parametrize("label, options, delays, loop", [
    ("zero delays count as 10", dict(duration=0, loop=0), [10, 10, 10], 0),
    ("per-frame delays", dict(duration=[70, 200, 30], loop=2), [7, 20, 3], 2),
    ("no looping extension", dict(duration=50), [5, 5, 5], None),
    ("disposal kept apart from delay", dict(duration=40, disposal=2, loop=0), [4, 4, 4], 0),
])
def test_delays_and_loop(invoke, tmp_path, label, options, delays, loop):
    src = save(tmp_path / "clip.gif", frames(["red", "green", "blue"]), **options)
    o = probe(invoke, src)["ok"]
    assert o["frameDelaysCs"] == delays, label
    assert (o["frameCount"], o["loopCount"], o["totalDurationMs"]) == (3, loop, sum(delays) * 10), label
    assert (o["width"], o["height"], o["name"], o["sizeBytes"]) == (24, 16, "clip.gif", src.stat().st_size)
    assert list(o.keys()) == ["path", "name", "sizeBytes", "width", "height", "frameCount", "frameDelaysCs",
                              "totalDurationMs", "avgFps", "loopCount", "hasTransparency", "colorCount"]


def test_local_tables_and_transparency(invoke, tmp_path):
    # Frames with palettes of their own get local colour tables; the largest counts.
    many = Image.new("P", (16, 16))
    many.putdata([i for i in range(256)])
    many.putpalette([v for i in range(256) for v in (i, 255 - i, i // 2)])
    few = Image.new("P", (16, 16), 1)
    few.putpalette([0, 0, 0, 255, 255, 255])
    src = save(tmp_path / "mixed.gif", [few, many], duration=100, transparency=0)
    o = probe(invoke, src)["ok"]
    assert o["colorCount"] == 256
    assert o["hasTransparency"] is True


@pytest.mark.skipif(not shutil.which("gifsicle"), reason="gifsicle is not installed")
def test_gifsicle_output_reads_back(invoke, tmp_path):
    src = save(tmp_path / "in.gif", frames(["red", "green", "blue", "white"]), duration=[30, 30, 60, 0], loop=0)
    out = tmp_path / "out.gif"
    subprocess.run(["gifsicle", "-O3", "--lossy=30", str(src), "-o", str(out)], check=True)
    o = probe(invoke, out)["ok"]
    assert (o["frameCount"], o["frameDelaysCs"], o["loopCount"]) == (4, [3, 3, 6, 10], 0)
    with Image.open(out) as im:
        assert im.n_frames == 4


def test_bad_inputs_get_their_text(invoke, tmp_path):
    png = tmp_path / "still.gif"
    Image.new("RGB", (4, 4)).save(png, format="PNG")
    good = save(tmp_path / "good.gif", frames(["red", "blue"]), duration=100).read_bytes()
    cut = tmp_path / "cut.gif"
    cut.write_bytes(good[: len(good) - 6])
    six = tmp_path / "six.gif"
    six.write_bytes(b"GIF89a")
    cases = [
        (png, "invalid GIF header (expected GIF87a or GIF89a)"),
        (six, "invalid GIF: file is too short"),
        (cut, "truncated GIF data sub-block"),  # cut inside the last frame's data
        (tmp_path / "missing.gif", f"cannot stat {tmp_path / 'missing.gif'}: No such file or directory"),
    ]
    for path, error in cases:
        assert probe(invoke, path) == {"error": error}, path
