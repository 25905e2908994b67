#!/usr/bin/env python3
"""The convert and rotate tools against the programs a user would run instead, on the same photos
in one run. Convert: 50 JPEGs to WebP and to PNG, against `vips copy` and ImageMagick, each driven by
GNU parallel with 4 jobs (quality 90 for WebP, as ours). Rotate: a quarter turn written as JPEG
(quality 92), against `jpegtran -rotate 90` (lossless, no re-encode) and `vips rot d90`. Ours is one
batch per row (at most 3 workers, the tools' own cap). Reports our time and total output size
divided by each peer's.

usage: bench/convert_rotate_bench.py [--count 50] [--small] [--photos DIR] [--tasks webp,png,rotate]
                                    [--peers vips,magick,jpegtran] [--invoke PATH] [--no-install]
--photos takes the JPEGs of an earlier run's folder instead of generating new ones; --tasks runs only
some rows, --peers only some peers; --invoke times another build of ours (an earlier one, say).
Installs its peers (libvips-tools, imagemagick, libjpeg-turbo-progs, parallel) with apt-get unless
--no-install is given.
"""
import argparse
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from peers import ensure  # noqa: E402
from photos import make_photos  # noqa: E402

args = argparse.ArgumentParser()
args.add_argument("--count", type=int, default=50)
args.add_argument("--small", action="store_true", help="3 and 6 MP photos instead of 12 and 24 MP")
args.add_argument("--photos", help="a folder of JPEGs to use instead of generated ones")
args.add_argument("--tasks", default="webp,png,rotate")
args.add_argument("--peers", default="vips,magick,jpegtran")
args.add_argument("--invoke", default=str(INVOKE))
args.add_argument("--no-install", action="store_true")
opts = args.parse_args()
ensure({"vips": "libvips-tools", "/usr/bin/convert": "imagemagick", "jpegtran": "libjpeg-turbo-progs",
        "parallel": "parallel"}, install=not opts.no_install)

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-convert-bench-"))
scale = 2 if opts.small else 1
sizes = {f"photo{i:02d}": ((4000 // scale, 3000 // scale) if i % 2 == 0 else (6000 // scale, 4000 // scale))
         for i in range(opts.count)}
if opts.photos:
    jpegs = sorted(pathlib.Path(opts.photos).glob("*.jpg"))[:opts.count]
else:
    print(f"generating {opts.count} photos in {work}", file=sys.stderr)
    jpegs = make_photos(work / "jpeg", sizes)


def total_size(folder):
    return sum(p.stat().st_size for p in pathlib.Path(folder).iterdir())


def ours(command, out, request_of):
    out.mkdir()
    requests = [request_of(s, out) for s in jpegs]
    t = time.perf_counter()
    p = subprocess.run([opts.invoke, command, json.dumps({"requests": requests})], capture_output=True, text=True)
    elapsed = time.perf_counter() - t
    items = json.loads(p.stdout.splitlines()[-1])["ok"]
    failed = [i["error"] for i in items if i["error"]]
    assert not failed, failed[:3]
    return elapsed, total_size(out)


def peer(command, out):
    out.mkdir()
    t = time.perf_counter()
    subprocess.run(["parallel", "-j4", *command, ":::", *map(str, jpegs)], check=True, cwd=out,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t, total_size(out)


def converted(fmt):
    ext = fmt
    return lambda s, out: {"input": str(s), "output": str(out / f"{s.stem}.{ext}"), "format": fmt}


def turned(s, out):
    return {"input": str(s), "output": str(out / f"{s.stem}.jpg"), "format": "jpeg", "rotate": 90}


def report(task, name, mine, theirs):
    (t_ours, s_ours), (t_peer, s_peer) = mine, theirs
    print(f"{task:7} {name:12} {t_ours:8.2f} {t_peer:8.2f} {t_ours / t_peer:10.2f} {s_ours / 1e6:8.1f} "
          f"{s_peer / 1e6:8.1f} {s_ours / s_peer:10.3f}", flush=True)


print(f"{'task':7} {'peer':12} {'ours s':>8} {'peer s':>8} {'time ratio':>10} {'ours MB':>8} {'peer MB':>8} "
      f"{'size ratio':>10}", flush=True)
tasks, peers = opts.tasks.split(","), opts.peers.split(",")
if "webp" in tasks:
    webp = ours("convert_images", work / "ours-webp", converted("webp"))
    if "vips" in peers:
        report("webp", "vips copy", webp, peer(["vips", "copy", "{}", "{/.}.webp[Q=90]"], work / "vips-webp"))
    if "magick" in peers:
        report("webp", "ImageMagick", webp,
               peer(["/usr/bin/convert", "{}", "-quality", "90", "{/.}.webp"], work / "im-webp"))
if "png" in tasks:
    png = ours("convert_images", work / "ours-png", converted("png"))
    if "vips" in peers:
        report("png", "vips copy", png, peer(["vips", "copy", "{}", "{/.}.png"], work / "vips-png"))
    if "magick" in peers:
        report("png", "ImageMagick", png, peer(["/usr/bin/convert", "{}", "{/.}.png"], work / "im-png"))
if "rotate" in tasks:
    turn = ours("rotate_images", work / "ours-rot", turned)
    if "jpegtran" in peers:
        report("rotate", "jpegtran", turn,
               peer(["jpegtran", "-rotate", "90", "-outfile", "{/}", "{}"], work / "jpegtran"))
    if "vips" in peers:
        report("rotate", "vips rot", turn, peer(["vips", "rot", "{}", "{/.}.jpg[Q=92]", "d90"], work / "vips-rot"))
shutil.rmtree(work)
