#!/usr/bin/env python3
"""The GIF tool against gifsicle run directly with the same arguments, on the same 20 animated GIFs
(480x360 to 800x600, 30 to 50 frames each) in one run:

- edit: one velmora-invoke session exporting each GIF (width 240, lossy 60), timed from request to
  answer, in turn with the same gifsicle command line run directly;
- compress: one compress_images batch at quality 82 (4 workers, one gifsicle thread each) against
  the same command lines, four at a time.

Reports our time over the bare tool's (for compress whole processes, start-up of velmora-invoke
included) and our output size over the tool's; both sides should write the same bytes.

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
    # A soft gradient with light grain and moving blocks, like a screen capture or a short clip.
    gradient = Image.linear_gradient("L").resize(size).convert("RGB")
    base = Image.blend(gradient, Image.effect_noise(size, 12).convert("RGB"), 0.25)
    images = []
    for i in range(frames):
        im = base.copy()
        for k in range(8):
            x = (k * 97 + i * (3 + k)) % w
            y = (k * 53 + i * 2) % h
            im.paste((rng.randrange(256), 80 + k * 20, 200 - k * 15), (x, y, min(w, x + 60), min(h, y + 40)))
        images.append(im.quantize(128))
    images[0].save(path, save_all=True, append_images=images[1:], duration=[40, 60, 80][seed % 3], loop=0)


work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-gif-bench-"))
sizes = [(480, 360), (640, 480), (800, 600)]
sources = []
print(f"generating {opts.count} GIFs in {work}", file=sys.stderr)
for i in range(opts.count):
    path = work / f"clip{i:02d}.gif"
    make_gif(path, sizes[i % 3], 30 + (i % 3) * 10, i)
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


class Session:
    """One velmora-invoke session; a GIF job cancels the one before it, so each export is
    awaited before the next is sent."""

    def __init__(self):
        env = dict(os.environ, XDG_CACHE_HOME=str(work / "cache"))
        self.p = subprocess.Popen([str(INVOKE), "--session"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, env=env, bufsize=1)
        self.id = 0

    def export(self, source, output):
        self.id += 1
        request = {"input": str(source), "output": str(output), "overwrite": True,
                   "params": {"trimEnd": 9999, "resize": {"mode": "width", "width": 240}, "lossy": 60}}
        t = time.perf_counter()
        self.p.stdin.write(json.dumps({"id": self.id, "cmd": "gif_export", "args": {"request": request}}) + "\n")
        answer = json.loads(self.p.stdout.readline())
        elapsed = time.perf_counter() - t
        assert "ok" in answer, answer
        return elapsed

    def close(self):
        self.p.stdin.close()
        self.p.wait()


def run(argv):
    t = time.perf_counter()
    subprocess.run(argv, check=True)
    return time.perf_counter() - t


def edit():
    """Each file exported by us and by gifsicle in turn, so the load of a shared machine falls on
    both alike; the sums of the per-file medians."""
    ours_dir, peer_dir = fresh(work / "ours-edit"), fresh(work / "peer-edit")
    session = Session()
    t_ours = t_peer = 0.0
    for s in sources:
        peer_times, our_times = [], []
        for _ in range(opts.runs):
            peer_times.append(run([GIFSICLE, *BASE, *EDIT, str(s), "-o", str(peer_dir / s.name)]))
            our_times.append(session.export(s, ours_dir / s.name))
        t_peer += statistics.median(peer_times)
        t_ours += statistics.median(our_times)
    session.close()
    return t_ours, t_peer, size_of(ours_dir), size_of(peer_dir)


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


def compress():
    """The whole batch, ours and the tool's in turn; medians of the runs."""
    ours_times, peer_times = [], []
    for _ in range(opts.runs):
        for fn, folder, times in ((peer_compress, work / "peer-compress", peer_times),
                                  (ours_compress, work / "ours-compress", ours_times)):
            fresh(folder)
            t = time.perf_counter()
            fn(folder)
            times.append(time.perf_counter() - t)
    return (statistics.median(ours_times), statistics.median(peer_times), size_of(work / "ours-compress"),
            size_of(work / "peer-compress"))


print(f"{'task':9} {'ours s':>8} {'gifsicle s':>10} {'time ratio':>10} {'size ratio':>10}")
for task, fn in (("edit", edit), ("compress", compress)):
    t_ours, t_peer, s_ours, s_peer = fn()
    print(f"{task:9} {t_ours:8.2f} {t_peer:10.2f} {t_ours / t_peer:10.3f} {s_ours / s_peer:10.3f}")
shutil.rmtree(work)
