"""The GIF editor's commands and the compress tool's GIF path through velmora-invoke, on GIFs written
by Pillow and read back with Pillow."""
import json
import os
import stat
import subprocess

from PIL import Image


def animation(path, count=6, size=(120, 90), duration=80):
    frames = []
    for i in range(count):
        im = Image.new("RGB", size, (i * 40 % 256, 90, 200 - i * 30 % 200))
        for x in range(0, size[0], 7):
            for y in range(i, size[1], 5):
                im.putpixel((x, y), ((x * 9) % 256, (y * 13) % 256, (x * y) % 256))
        frames.append(im)
    frames[0].save(path, save_all=True, append_images=frames[1:], duration=duration, loop=0)
    return path


def read_back(path):
    with Image.open(path) as im:
        durations = []
        for i in range(im.n_frames):
            im.seek(i)
            durations.append(im.info["duration"])
        return im.size, durations


def run(invoke, command, args):
    status, lines, err = invoke.run(command, json.dumps(args), timeout=120)
    return lines[-1]


def test_preview_then_export_with_edits(invoke, tmp_path, env):
    src = animation(tmp_path / "clip.gif")
    params = {"trimEnd": 5, "playbackOrder": "reverse", "resize": {"mode": "width", "width": 60}, "lossy": 40}
    preview = run(invoke, "gif_preview", {"input": str(src), "params": params})["ok"]
    assert list(preview) == ["input", "output", "bytesIn", "bytesOut", "width", "height", "frameCount",
                             "durationMs", "effectiveLossy", "effectiveColors", "droppedForMinDelay",
                             "elapsedMs", "warnings"]
    cache = os.path.join(env["XDG_CACHE_HOME"], "app.velmora.desktop", "gif-preview")
    assert os.path.dirname(preview["output"]) == cache
    assert stat.S_IMODE(os.stat(cache).st_mode) == 0o700
    assert read_back(preview["output"]) == ((60, 45), [80] * 6)
    assert (preview["frameCount"], preview["durationMs"], preview["effectiveLossy"]) == (6, 480, 40)

    out = tmp_path / "out.gif"
    request = {"input": str(src), "output": str(out), "params": dict(params, speed=2, trimStart=1, trimEnd=3)}
    exported = run(invoke, "gif_export", {"request": request})["ok"]
    assert exported["output"] == str(out)
    assert read_back(out) == ((60, 45), [40, 40, 40])
    assert exported["bytesOut"] == out.stat().st_size
    assert exported["bytesIn"] == src.stat().st_size


def test_two_clips_merge_and_split_into_frames(invoke, tmp_path):
    a = animation(tmp_path / "a.gif", count=3)
    b = animation(tmp_path / "b.gif", count=2, size=(60, 90), duration=120)
    params = {"trimEnd": 99}
    exported = run(invoke, "gif_export", {"request": {"input": str(a), "inputs": [str(a), str(b)],
                                                       "output": str(tmp_path / "joined.gif"), "params": params}})["ok"]
    assert exported["input"] == str(a)
    assert read_back(tmp_path / "joined.gif") == ((120, 90), [80, 80, 80, 120, 120])

    split = run(invoke, "gif_split_frames", {"request": {"input": str(tmp_path / "joined.gif"),
                                                          "outputDir": str(tmp_path / "frames"), "prefix": " my:clip ",
                                                          "format": "png", "params": params}})["ok"]
    assert list(split) == ["outputDir", "frameCount", "totalBytes", "firstFile", "elapsedMs"]
    names = sorted(os.listdir(tmp_path / "frames"))
    assert names == [f"myclip_00{i}.png" for i in range(1, 6)]
    assert split["firstFile"] == str(tmp_path / "frames" / "myclip_001.png")
    assert split["totalBytes"] == sum((tmp_path / "frames" / n).stat().st_size for n in names)
    with Image.open(tmp_path / "frames" / "myclip_005.png") as im:
        assert im.size == (120, 90)


def test_argument_errors_and_idle_commands(invoke, tmp_path):
    assert run(invoke, "gif_preview", {"params": {}}) == {"error": "command gif_preview missing required key input"}
    bad = run(invoke, "gif_export", {"request": {"input": "a.gif", "output": "b.gif", "params": {"frameSkip": None}}})
    assert bad["error"].startswith("invalid args `request` for command `gif_export`: ")
    assert run(invoke, "cancel_gif", {}) == {"ok": False}
    assert run(invoke, "gif_clear_preview", {}) == {"ok": None}
    src = animation(tmp_path / "clip.gif", count=2)
    refused = run(invoke, "gif_export", {"request": {"input": str(src), "output": str(src), "params": {},
                                                      "overwrite": True}})
    assert refused == {"error": "refusing to overwrite a source GIF"}
    frame = b"\x21\xf9\x04\x00\x0a\x00\x00\x00" + b"\x2c" + bytes(4) + b"\x01\x00\x01\x00\x00\x02\x02\x4c\x01\x00"
    header = b"GIF89a\x02\x00\x02\x00\x80\x00\x00" + bytes(3) + b"\xff\xff\xff"
    cases = [
        (b"GIF89a", "invalid GIF: file is too short"),
        (src.read_bytes()[:-6], "truncated GIF data sub-block"),  # cut inside the last data sub-block
        (b"GIF89a\xff\xff\xff\xff\x00\x00\x00" + b"\x3b", "GIF dimensions 65535x65535 exceed the 8192px safety limit"),
        (header + frame * 2001 + b"\x3b", "GIF exceeds the 2000-frame safety limit"),
    ]
    for i, (data, error) in enumerate(cases):
        bad = tmp_path / f"bad{i}.gif"
        bad.write_bytes(data)
        assert run(invoke, "gif_preview", {"input": str(bad), "params": {}}) == {"error": error}, error
        request = {"input": str(bad), "output": str(tmp_path / f"out{i}.gif"), "params": {}}
        assert run(invoke, "gif_export", {"request": request}) == {"error": error}, error
        assert not (tmp_path / f"out{i}.gif").exists()


def test_compress_images_recompresses_or_keeps_the_source(invoke, tmp_path):
    src = animation(tmp_path / "clip.gif", count=8, size=(200, 150))
    # gifsicle's own output at its best setting: recompressing it gains nothing.
    Image.new("P", (1, 1)).save(tmp_path / "pillow.gif")
    tiny = tmp_path / "tiny.gif"
    subprocess.run(["gifsicle", "-O3", str(tmp_path / "pillow.gif"), "-o", str(tiny)], check=True)
    requests = [dict(input=str(src), output=str(tmp_path / "small.gif"), format="gif", quality=40),
                dict(input=str(tiny), output=str(tmp_path / "tiny-out.gif"), format="gif", quality=250)]
    items = run(invoke, "compress_images", {"requests": requests})["ok"]
    first, second = (i["outcome"] for i in items)
    assert first["bytesOut"] < first["bytesIn"]
    assert (first["quality"], first["lossless"], first["width"], first["height"]) == (40, False, 200, 150)
    assert read_back(tmp_path / "small.gif")[1] == [80] * 8
    assert second["warnings"][-1] == "output was not smaller; original GIF preserved"
    assert (second["quality"], second["lossless"]) == (100, True)
    assert (tmp_path / "tiny-out.gif").read_bytes() == tiny.read_bytes()


def test_an_export_sweeps_work_files_that_killed_runs_left(invoke, tmp_path, env):
    """Work files of a process that no longer runs go when a GIF job starts; the names of a
    running process and files not of this tool stay."""
    work = os.path.join(env["XDG_CACHE_HOME"], "app.velmora.desktop", "gif-tmp")
    os.makedirs(work, mode=0o700)
    ended = subprocess.Popen(["true"])
    ended.wait()
    dead, alive = ended.pid, os.getpid()
    planted = {f"gif-out-{dead}-1.gif": False, f"gif-merged-{dead}-2.gif": False, f"explode-{dead}-3": False,
               f"gif-out-{alive}-1.gif": True, "mine.gif": True}
    for name in planted:
        if name.startswith("explode-"):
            os.makedirs(os.path.join(work, name))
            open(os.path.join(work, name, "frame.000"), "wb").write(b"GIF89a")
        else:
            open(os.path.join(work, name), "wb").write(b"GIF89a" + b"\0" * 4096)
    src = animation(tmp_path / "clip.gif", count=2)
    request = {"input": str(src), "output": str(tmp_path / "out.gif"), "params": {}}
    assert "ok" in run(invoke, "gif_export", {"request": request})
    assert sorted(os.listdir(work)) == sorted(name for name, kept in planted.items() if kept)
