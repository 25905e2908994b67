#!/usr/bin/env python3
"""Sticker outlines: the distance field of a subject mask and a solid white stroke drawn from it
on a 2000 x 2000 canvas, ours (bench/outline_bench.cpp, the same calls preparation and export
make) against the way it is usually scripted: numpy with scipy's exact Euclidean distance
transform and the same smooth-edged band, and ImageMagick's morphology distance thresholded
into a stroke under the subject (one convert run, which also reads and writes the files). The
stroke is 0.032 of the side wide, the default. Figures are ours over theirs.

usage: bench/outline_bench.py [--runs 5] [--side 2000] [--no-install]
"""
import argparse
import json
import pathlib
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import peers  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[1]
BENCH = ROOT / "build" / "bin" / "outline_bench"

args = argparse.ArgumentParser()
args.add_argument("--runs", type=int, default=5)
args.add_argument("--side", type=int, default=2000)
args.add_argument("--no-install", action="store_true")
opts = args.parse_args()

# scipy is a peer too: Debian's module folder stands for the package.
peers.ensure({"/usr/bin/convert": "imagemagick", "/usr/lib/python3/dist-packages/scipy": "python3-scipy"},
             install=not opts.no_install)
from scipy import ndimage  # noqa: E402


def subject_mask(side):
    """A blob with a hole and a few specks: a disc, an ellipse joined to it, a hole in the disc."""
    y, x = np.mgrid[0:side, 0:side].astype(np.float32) / side
    disc = (x - 0.45) ** 2 + (y - 0.5) ** 2 < 0.3**2
    ellipse = ((x - 0.7) / 0.2) ** 2 + ((y - 0.35) / 0.1) ** 2 < 1
    hole = (x - 0.4) ** 2 + (y - 0.55) ** 2 < 0.06**2
    specks = ((x * 37).astype(int) % 9 == 0) & ((y * 41).astype(int) % 11 == 0) & (x > 0.9)
    return (disc | ellipse | specks) & ~hole


def smoothstep(e0, e1, v):
    t = np.clip((v - e0) / (e1 - e0), 0, 1)
    return t * t * (3 - 2 * t)


def numpy_stroke(mask, subject, width):
    d = np.maximum(ndimage.distance_transform_edt(~mask).astype(np.float32) - 0.5, 0)
    band = np.clip(1 - smoothstep(width - 0.75, width + 0.75, d), 0, 1)[..., None]
    a = subject[..., 3:4].astype(np.float32) / 255
    rgb = subject[..., :3].astype(np.float32) / 255 * a + band * (1 - a)  # white band under the subject
    alpha = a + band * (1 - a)
    out = np.zeros(subject.shape, np.uint8)
    safe = np.maximum(alpha, 1e-6)
    out[..., :3] = np.clip(rgb / safe * 255 + 0.5, 0, 255).astype(np.uint8)
    out[..., 3] = np.clip(alpha[..., 0] * 255 + 0.5, 0, 255).astype(np.uint8)
    return out


def median_s(fn, runs):
    samples = []
    for _ in range(runs):
        t = time.perf_counter()
        fn()
        samples.append(time.perf_counter() - t)
    return sorted(samples)[len(samples) // 2]


side = opts.side
width = 0.032 * side
mask = subject_mask(side)
subject = np.zeros((side, side, 4), np.uint8)
subject[mask] = (200, 60, 40, 255)
work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-outline-bench-"))
pgm = work / "mask.pgm"
Image.fromarray(mask.astype(np.uint8) * 255, "L").save(pgm)
Image.fromarray(subject, "RGBA").save(work / "subject.png", compress_level=1)

ours = json.loads(subprocess.run([str(BENCH), str(side), str(opts.runs), str(pgm)], capture_output=True, text=True,
                                 check=True).stdout)
theirs = median_s(lambda: numpy_stroke(mask, subject, width), opts.runs)
field_only = median_s(lambda: ndimage.distance_transform_edt(~mask), opts.runs)
magick = ["/usr/bin/convert", str(pgm), "-negate", "-morphology", "Distance", "Euclidean:4,1", "-threshold",
          str(int(width)), "-negate", "-background", "white", "-alpha", "shape", str(work / "subject.png"),
          "-compose", "over", "-composite", str(work / "magick.png")]
_, magick_s = peers.timed(magick, opts.runs)

print(f"distance field + solid stroke at {side}x{side} (median of {opts.runs}):")
print(f"  ours   {ours['total']:.0f} ms (field {ours['field']:.0f} ms, stroke {ours['stroke']:.0f} ms)")
print(f"  numpy + scipy {theirs * 1000:.0f} ms (field {field_only * 1000:.0f} ms); ratio {ours['total'] / (theirs * 1000):.2f}, "
      f"field alone {ours['field'] / (field_only * 1000):.2f}")
print(f"  ImageMagick morphology {magick_s * 1000:.0f} ms (whole run with file reading and writing); "
      f"ratio {ours['total'] / (magick_s * 1000):.2f}")
