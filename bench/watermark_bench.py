#!/usr/bin/env python3
"""A tiled text watermark over many photos against ImageMagick, on the same files in one run.

Ours: one watermark_images batch (the tool's own worker cap, at most 3) drawing "Velmora" at
48 px, 40 % opacity, gaps 32, tiled without rotation, written as JPEG quality 90. ImageMagick:
the same text rendered once into a tile of the same cell size (a transparent label with the
gaps around it), then `composite -dissolve 40 -tile` per photo at quality 90, run by GNU
parallel with 4 jobs. Decoding and encoding are included on both sides. Reports the time and
the total output size of ours divided by the peer's.

usage: bench/watermark_bench.py [--count 50] [--no-install]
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
from photos import photo_set  # noqa: E402

args = argparse.ArgumentParser()
args.add_argument("--count", type=int, default=50)
args.add_argument("--no-install", action="store_true")
opts = args.parse_args()

CONVERT, COMPOSITE = "/usr/bin/convert-im6.q16", "/usr/bin/composite-im6.q16"
ensure({CONVERT: "imagemagick", COMPOSITE: "imagemagick", "parallel": "parallel"}, install=not opts.no_install)

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-watermark-bench-"))
(work / "src").mkdir()
print(f"generating {opts.count} photos (12 MP) in {work}", file=sys.stderr)
photos = photo_set(work / "src", opts.count, [(4000, 3000)])

MARK = {"text": "Velmora", "size": 48, "sizeMode": "px", "opacity": 40, "position": "tile", "gapX": 32, "gapY": 32,
        "color": "#FFFFFF"}


def total_size(folder):
    return sum(p.stat().st_size for p in pathlib.Path(folder).iterdir())


def ours(out):
    out.mkdir()
    requests = [{"input": str(s), "output": str(out / (s.stem + ".jpg")), "format": "jpeg", "quality": 90,
                 "watermark": MARK} for s in photos]
    t = time.perf_counter()
    p = subprocess.run([str(INVOKE), "watermark_images", json.dumps({"requests": requests})], capture_output=True, text=True)
    elapsed = time.perf_counter() - t
    items = json.loads(p.stdout.splitlines()[-1])["ok"]
    failed = [i["error"] for i in items if i["error"]]
    assert not failed, failed[:3]
    return elapsed, total_size(out)


def imagemagick(out):
    out.mkdir()
    tile = work / "tile.png"
    t = time.perf_counter()
    # One cell of the grid: the label with half a gap on every side, white on transparent.
    subprocess.run([CONVERT, "-background", "none", "-fill", "white", "-font", "DejaVu-Sans", "-pointsize", "48",
                    "label:Velmora", "-bordercolor", "none", "-border", "16x16", str(tile)], check=True)
    subprocess.run(["parallel", "-j4", COMPOSITE, "-dissolve", "40", "-tile", str(tile), "{}", "-quality", "90",
                    str(out / "{/.}.jpg"), ":::", *map(str, photos)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t, total_size(out)


(t_ours, s_ours), (t_peer, s_peer) = ours(work / "ours"), imagemagick(work / "imagemagick")
print(f"{'photos':>6} {'ours s':>8} {'IM s':>8} {'time ratio':>10} {'ours MB':>8} {'IM MB':>8} {'size ratio':>10}")
print(f"{opts.count:6d} {t_ours:8.2f} {t_peer:8.2f} {t_ours / t_peer:10.2f} {s_ours / 1e6:8.1f} {s_peer / 1e6:8.1f} "
      f"{s_ours / s_peer:10.3f}")
shutil.rmtree(work)
