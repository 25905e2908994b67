#!/usr/bin/env python3
"""The GIF tool against gifsicle run directly with the same arguments, on the same 20 animated GIFs
(480x360 to 800x600, 40 to 80 frames each) in one run:

- edit: one velmora-invoke session exporting every GIF in turn (width 240, lossy 60) against the
  same gifsicle command lines run one after another;
- compress: one compress_images batch at quality 82 (4 workers, one gifsicle thread each) against
  the same command lines, four at a time.

Reports our whole-process time over the bare tool's (start-up of velmora-invoke included) and our
output size over the tool's; both sides should write the same bytes.

usage: bench/gif_bench.py [--count 20] [--runs 3]
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image

ROOT = pathlib.Path(__file__).resolve().parents[1]
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
GIFSICLE = os.environ.get("VELMORA_GIFSICLE_BIN", "/usr/bin/gifsicle")

args = argparse.ArgumentParser()
args.add_argument("--count", type=int, default=20)
args.add_argument("--runs", type=int, default=3)
opts = args.parse_args()


def make_gif(path, size, frames, seed):
    rng = random.Random(seed)
    w, h = size
    base = Image.effect_noise(size, 40).convert("RGB")
    images = []
    for i in range(frames):
        im = base.copy()
        for _ in range(12):  # moving shapes over a noisy background, like screen captures
            x, y = rng.randrange(w), rng.randrange(h)
            im.paste((rng.randrange(256), rng.randrange(256), rng.randrange(256)),
                     (x, y, min(w, x + 40 + i * 2), min(h, y + 30)))
        images.append(im.quantize(256))
    images[0].save(path, save_all=True, append_images=images[1:], duration=[40, 60, 80][seed % 3], loop=0)


work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-gif-bench-"))
sizes = [(480, 360), (640, 480), (800, 600)]
sources = []
print(f"generating {opts.count} GIFs in {work}", file=sys.stderr)
for i in range(opts.count):
    path = work / f"clip{i:02d}.gif"
    make_gif(path, sizes[i % 3], 40 + (i % 3) * 20, i)
    sources.append(path)
print(f"sources: {sum(p.stat().st_size for p in sources) / 1e6:.1f} MB", file=sys.stderr)

BASE = ["--no-warnings", "--no-comments", "--no-names"]
EDIT = ["--unoptimize", "--resize-width", "240", "--resize-method=lanczos3", "--same-loopcount", "-O3", "--lossy=60"]
COMPRESS = ["--threads=1", "--same-loopcount", "-O3", "--lossy=53", "--colors", "213", "--color-method=diversity"]


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    return folder


def size_of(folder):
    return sum(p.stat().st_size for p in folder.iterdir())


def ours_edit(out):
    env = dict(os.environ, XDG_CACHE_HOME=str(work / "cache"))
    # One session; a GIF job cancels the one before it, so each export is awaited before the next.
    p = subprocess.Popen([str(INVOKE), "--session"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                         env=env, bufsize=1)
    for i, s in enumerate(sources):
        request = {"input": str(s), "output": str(out / s.name), "overwrite": True,
                   "params": {"trimEnd": 9999, "resize": {"mode": "width", "width": 240}, "lossy": 60}}
        p.stdin.write(json.dumps({"id": i, "cmd": "gif_export", "args": {"request": request}}) + "\n")
        answer = json.loads(p.stdout.readline())
        assert "ok" in answer, answer
    p.stdin.close()
    p.wait()


def peer_edit(out):
    for s in sources:
        subprocess.run([GIFSICLE, *BASE, *EDIT, str(s), "-o", str(out / s.name)], check=True)


def ours_compress(out):
    requests = [{"input": str(s), "output": str(out / s.name), "format": "gif", "quality": 82} for s in sources]
    p = subprocess.run([str(INVOKE), "compress_images", json.dumps({"requests": requests})], capture_output=True,
                       text=True)
    items = json.loads(p.stdout.splitlines()[-1])["ok"]
    assert all(i["outcome"] for i in items), [i["error"] for i in items if i["error"]][:3]


def peer_compress(out):
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        list(pool.map(lambda s: subprocess.run([GIFSICLE, *BASE, *COMPRESS, str(s), "-o", str(out / s.name)],
                                               check=True), sources))


def timed(fn, folder):
    samples = []
    for _ in range(opts.runs):
        fresh(folder)
        t = time.perf_counter()
        fn(folder)
        samples.append(time.perf_counter() - t)
    return statistics.median(samples), size_of(folder)


print(f"{'task':9} {'ours s':>8} {'gifsicle s':>10} {'time ratio':>10} {'size ratio':>10}")
for task, ours, peer in (("edit", ours_edit, peer_edit), ("compress", ours_compress, peer_compress)):
    t_ours, s_ours = timed(ours, work / f"ours-{task}")
    t_peer, s_peer = timed(peer, work / f"peer-{task}")
    print(f"{task:9} {t_ours:8.2f} {t_peer:10.2f} {t_ours / t_peer:10.3f} {s_ours / s_peer:10.3f}")
shutil.rmtree(work)
