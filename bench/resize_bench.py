#!/usr/bin/env python3
"""The crop and resize tool against the resizers a user would run instead, on the same photos in
one run: 24 MP JPEGs down to 1600 px wide with Lanczos-3, written as JPEG quality 90 (or PNG with
--format png). Ours is one
resize_images batch; the peers are `vips thumbnail` (shrink-on-load), `vips resize` (a plain
Lanczos-3 reduction of the decoded image) and ImageMagick's `convert -filter Lanczos -resize`,
each over the same files with GNU parallel at our worker count. Every side decodes, resizes and
encodes. Reports wall time and peak resident memory (summed over the peer's parallel processes:
the peak of one process times the workers) as ours divided by the peer's.

usage: bench/resize_bench.py [--count 50] [--format jpeg|png] [--invoke PATH] [--no-install]
--invoke times another build of ours (an earlier one, say) in place of build/bin/velmora-invoke.
"""
import argparse
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from peers import ensure  # noqa: E402
from photos import photo_set  # noqa: E402

args = argparse.ArgumentParser()
args.add_argument("--count", type=int, default=50)
args.add_argument("--width", type=int, default=1600)
args.add_argument("--format", choices=["jpeg", "png"], default="jpeg")
args.add_argument("--invoke", default=str(INVOKE))
args.add_argument("--no-install", action="store_true")
opts = args.parse_args()
FMT = opts.format
EXT = "jpg" if FMT == "jpeg" else "png"
SAVE = "[Q=90]" if FMT == "jpeg" else ""
ensure({"vips": "libvips-tools", "/usr/bin/convert": "imagemagick", "parallel": "parallel"}, install=not opts.no_install)

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-resize-bench-"))
(work / "in").mkdir()
print(f"generating {opts.count} photos of 24 MP in {work}", file=sys.stderr)
sources = photo_set(work / "in", opts.count, [(6000, 4000)])
cpus = os.cpu_count() or 2
workers = 1 if cpus <= 1 else cpus // 2 if cpus < 6 else 3
W = opts.width


def run(argv, stdin=None):
    """Wall time, and the largest peak RSS of any one child process (KiB)."""
    wrapped = ["/usr/bin/time", "-f", "%M", "-o", str(work / "rss")]
    t = time.perf_counter()
    subprocess.run(wrapped + argv, input=stdin, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
    return time.perf_counter() - t, int((work / "rss").read_text().split()[-1])


def ours():
    out = work / "ours"
    out.mkdir()
    requests = [{"input": str(s), "output": str(out / f"{s.stem}.{EXT}"), "format": FMT, "quality": 90,
                 "mode": {"kind": "edge", "edge": "width", "pixels": W}} for s in sources]
    return run([opts.invoke, "resize_images", json.dumps({"requests": requests})])


def peer(name, template):
    out = work / name
    out.mkdir()
    listing = "\n".join(str(s) for s in sources)
    argv = ["parallel", "-j", str(workers), "--", *template(out)]
    # time -f reports the largest single process; `workers` of them run side by side.
    t, m = run(argv, stdin=listing)
    return t, m * workers


results = {
    "ours": ours(),
    "vips thumbnail": peer("vips_thumbnail", lambda out: ["vips", "thumbnail", "{}", f"{out}/{{/.}}.{EXT}{SAVE}", str(W), "--height", "100000"]),
    "vips resize": peer("vips_resize", lambda out: ["vips", "resize", "{}", f"{out}/{{/.}}.{EXT}{SAVE}", str(W / 6000), "--kernel", "lanczos3"]),
    "ImageMagick": peer("magick", lambda out: ["/usr/bin/convert", "{}", "-filter", "Lanczos", "-resize", f"{W}x", "-quality", "90", f"{out}/{{/.}}.{EXT}"]),
}
t0, m0 = results["ours"]
print(f"{opts.count} photos 6000x4000 -> {W} px wide {FMT}, {workers} workers")
print(f"{'':16} {'time s':>8} {'peak MiB':>9} {'time ours/peer':>15} {'memory ours/peer':>17}")
for name, (t, m) in results.items():
    print(f"{name:16} {t:8.2f} {m / 1024:9.1f} {t0 / t:15.2f} {m0 / m:17.2f}")
