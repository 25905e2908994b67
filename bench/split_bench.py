#!/usr/bin/env python3
"""The split tool against the programs a user would run instead, on the same photos in one run:
20 JPEG photos cut 3 x 3 into JPEG tiles (quality 92), against ImageMagick (`-crop 3x3@`) and vips
(`extract_area`, one call per tile at our cut positions), each driven by GNU parallel with 3 jobs,
the same number of workers as our batch (at most 3). Ours is one `split_images` batch. Reports our
whole-process time and total output size divided by each peer's.

usage: bench/split_bench.py [--count 20] [--small] [--no-install]
Installs its peers (imagemagick, libvips-tools, parallel) with apt-get unless --no-install is given.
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

GRID = 3
QUALITY = 92
JOBS = 3

args = argparse.ArgumentParser()
args.add_argument("--count", type=int, default=20)
args.add_argument("--small", action="store_true", help="3 and 6 MP photos instead of 12 and 24 MP")
args.add_argument("--no-install", action="store_true")
opts = args.parse_args()
ensure({"vips": "libvips-tools", "/usr/bin/convert": "imagemagick", "parallel": "parallel"}, install=not opts.no_install)

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-split-bench-"))
scale = 2 if opts.small else 1
sizes = {f"photo{i:02d}": ((4000 // scale, 3000 // scale) if i % 2 == 0 else (6000 // scale, 4000 // scale))
         for i in range(opts.count)}
print(f"generating {opts.count} photos in {work}", file=sys.stderr)
jpegs = make_photos(work / "jpeg", sizes)


def cuts(length, count):
    return [0, *((i * length + count // 2) // count for i in range(1, count)), length]


def tree_size(folder):
    files = [p for p in pathlib.Path(folder).rglob("*") if p.is_file()]
    assert len(files) == len(jpegs) * GRID * GRID, f"{folder}: {len(files)} tiles"
    return sum(p.stat().st_size for p in files)


def ours(out):
    out.mkdir()
    requests = [{"input": str(s), "mode": {"kind": "grid", "rows": GRID, "cols": GRID}, "format": "original",
                 "quality": QUALITY, "saveMode": "custom", "outputDir": str(out / s.stem)} for s in jpegs]
    t = time.perf_counter()
    p = subprocess.run([str(INVOKE), "split_images", json.dumps({"requests": requests})], capture_output=True, text=True)
    elapsed = time.perf_counter() - t
    items = json.loads(p.stdout.splitlines()[-1])["ok"]
    failed = [i["error"] for i in items if i["error"]]
    assert not failed, failed[:3]
    return elapsed, tree_size(out)


def peer(jobs, out):
    """`jobs`: one shell command line per photo."""
    out.mkdir()
    script = out.parent / f"{out.name}.jobs"
    script.write_text("".join(f"{line}\n" for line in jobs))
    t = time.perf_counter()
    subprocess.run(["parallel", f"-j{JOBS}", "--halt", "now,fail=1", "::::", str(script)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t, tree_size(out)


def magick_job(src, out):
    folder = out / src.stem
    return f"mkdir '{folder}' && /usr/bin/convert '{src}' -crop {GRID}x{GRID}@ +repage -quality {QUALITY} '{folder}/{src.stem}_%02d.jpg'"


def vips_job(src, out, size):
    folder = out / src.stem
    xs, ys = cuts(size[0], GRID), cuts(size[1], GRID)
    calls = [f"mkdir '{folder}'"]
    for r in range(GRID):
        for c in range(GRID):
            n = r * GRID + c + 1
            calls.append(f"vips extract_area '{src}' '{folder}/{src.stem}_{n:02d}.jpg[Q={QUALITY}]' "
                         f"{xs[c]} {ys[r]} {xs[c + 1] - xs[c]} {ys[r + 1] - ys[r]}")
    return " && ".join(calls)


def report(name, mine, theirs):
    (t_ours, s_ours), (t_peer, s_peer) = mine, theirs
    print(f"{name:12} {t_ours:8.2f} {t_peer:8.2f} {t_ours / t_peer:10.2f} {s_ours / 1e6:8.1f} {s_peer / 1e6:8.1f} "
          f"{s_ours / s_peer:10.3f}", flush=True)


print(f"{'peer':12} {'ours s':>8} {'peer s':>8} {'time ratio':>10} {'ours MB':>8} {'peer MB':>8} {'size ratio':>10}", flush=True)
mine = ours(work / "ours")
report("ImageMagick", mine, peer([magick_job(s, work / "magick") for s in jpegs], work / "magick"))
report("vips", mine, peer([vips_job(s, work / "vips", sizes[s.stem]) for s in jpegs], work / "vips"))
shutil.rmtree(work)
