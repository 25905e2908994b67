#!/usr/bin/env python3
"""The stitch tool against the joiners a user would run instead, on the same photos in one run:
10 photos of 2400 x 1600 stacked into one 2400 x 16000 JPEG at quality 90. Ours is one
stitch_images request whose slots are the interface's vertical strip (every slot "contain" at the
photo's own size, so nothing is resampled); the peers are ImageMagick's `convert -append` and
`vips arrayjoin --across 1`. Every side decodes the ten files, joins them and encodes one JPEG.
Reports the median wall time of three runs, the peak resident memory and the output size, each as
ours divided by the peer's. Whole-process timings: start-up included.

usage: bench/stitch_bench.py [--count 10] [--runs 3] [--no-install]
"""
import argparse
import json
import pathlib
import statistics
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
args.add_argument("--count", type=int, default=10)
args.add_argument("--runs", type=int, default=3)
args.add_argument("--no-install", action="store_true")
opts = args.parse_args()
ensure({"vips": "libvips-tools", "/usr/bin/convert": "imagemagick"}, install=not opts.no_install)

# 16000 px tall: within the 16K-pixel side limit of the ImageMagick policy Debian ships.
W, H = 2400, 1600
work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-stitch-bench-"))
print(f"generating {opts.count} photos of {W}x{H} in {work}", file=sys.stderr)
sources = make_photos(work / "in", {f"photo{i:02}": (W, H) for i in range(opts.count)})


def run(argv, output):
    """Median wall time, the largest peak RSS (KiB) and the output's size."""
    times, rss = [], 0
    for _ in range(opts.runs):
        output.unlink(missing_ok=True)
        t = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(work / "rss"), *argv], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t)
        rss = max(rss, int((work / "rss").read_text().split()[-1]))
    return statistics.median(times), rss, output.stat().st_size


def ours():
    out = work / "ours.jpg"
    slots = [{"input": str(s), "x": 0, "y": i * H, "width": W, "height": H, "fit": "contain"}
             for i, s in enumerate(sources)]
    request = {"output": str(out), "canvasWidth": W, "canvasHeight": H * len(sources), "format": "jpeg",
               "quality": 90, "overwrite": True, "slots": slots}
    return run([str(INVOKE), "stitch_images", json.dumps({"request": request})], out)


results = {
    "ours": ours(),
    "ImageMagick -append": run(["/usr/bin/convert", *map(str, sources), "-append", "-quality", "90",
                                str(work / "magick.jpg")], work / "magick.jpg"),
    "vips arrayjoin": run(["vips", "arrayjoin", " ".join(map(str, sources)), f"{work / 'vips.jpg'}[Q=90]",
                           "--across", "1"], work / "vips.jpg"),
}
t0, m0, s0 = results["ours"]
print(f"{opts.count} photos {W}x{H} stacked vertically -> {W}x{H * opts.count} JPEG q90, median of {opts.runs}")
print(f"{'':20} {'time s':>8} {'peak MiB':>9} {'size MiB':>9} {'time ours/peer':>15} {'memory ours/peer':>17} "
      f"{'size ours/peer':>15}")
for name, (t, m, s) in results.items():
    print(f"{name:20} {t:8.2f} {m / 1024:9.1f} {s / 2**20:9.2f} {t0 / t:15.2f} {m0 / m:17.2f} {s0 / s:15.2f}")
