#!/usr/bin/env python3
"""Background removal around the model, against the same steps in numpy (the way such a cutout is
usually scripted): the source flattened over white, stretched to 1024 x 1024 with Pillow's
bilinear filter, normalised into a planar float tensor; logits through the sigmoid into mask
bytes, the mask stretched back to the source size and applied as alpha. The model itself is left
out (it is a generated fixture here). Then the cached session against a rebuilt one, and the peak
memory of velmora-invoke removing the background of one 24 MP PNG (with the fixture model)
against the size of the decoded source. Figures are ours over numpy's.

usage: bench/removebg_bench.py [--runs 7]
"""
import argparse
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image

ROOT = pathlib.Path(__file__).resolve().parents[1]
BENCH = ROOT / "build" / "bin" / "removebg_bench"
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
GENERATED = ROOT / "tests" / "fixtures" / "models" / "generated"
MODEL = GENERATED / "birefnet-lite-fp16-opset19.onnx"

args = argparse.ArgumentParser()
args.add_argument("--runs", type=int, default=7)
opts = args.parse_args()
if not MODEL.exists():
    subprocess.run(["/usr/bin/python3", str(GENERATED.parent / "generate.py"), str(GENERATED)], check=True)

MEAN = np.array([0.485, 0.456, 0.406], np.float32)
SCALE = np.array([4.366812, 4.4642854, 4.4444447], np.float32)


def numpy_steps(rgba, logits):
    a = rgba[..., 3:4].astype(np.uint32)
    rgb = ((255 - a) * 255 + a * rgba[..., :3] + 127) // 255
    small = np.asarray(Image.fromarray(rgb.astype(np.uint8), "RGB").resize((1024, 1024), Image.Resampling.BILINEAR))
    tensor = ((small.astype(np.float32) * np.float32(0.003921569) - MEAN) * SCALE).transpose(2, 0, 1)[None].copy()
    s = 1 / (1 + np.exp(-logits))
    mask = np.minimum(np.minimum(s, 1) * 255 + 0.5, 255).astype(np.uint8)
    full = np.asarray(Image.fromarray(mask, "L").resize((rgba.shape[1], rgba.shape[0]), Image.Resampling.BILINEAR))
    alpha = (rgba[..., 3].astype(np.uint32) * full + 127) // 255
    out = np.zeros_like(rgba)
    keep = alpha > 0
    out[keep, :3] = rgba[keep, :3]
    out[..., 3] = alpha
    return tensor, out


def median_ms(fn, runs):
    samples = []
    for _ in range(runs):
        t = time.perf_counter()
        fn()
        samples.append((time.perf_counter() - t) * 1000)
    return sorted(samples)[len(samples) // 2]


rng = np.random.default_rng(7)
logits = rng.uniform(-8, 8, (1024, 1024)).astype(np.float32)
print("steps around one inference (median ms, ours / numpy):")
for w, h in [(1024, 1024), (3000, 2000), (6000, 4000)]:
    rgba = rng.integers(0, 256, (h, w, 4), dtype=np.uint8)
    rgba[..., 3] = 255
    rgba[0, :, 3] = 0
    theirs = median_ms(lambda: numpy_steps(rgba, logits), opts.runs)
    ours = json.loads(subprocess.run([str(BENCH), "steps", str(w), str(h), str(opts.runs)], capture_output=True, text=True,
                                     check=True).stdout)["total"]
    print(f"  {w}x{h}: ours {ours:.1f} ms, numpy {theirs:.1f} ms, ratio {ours / theirs:.2f}")

session = json.loads(subprocess.run([str(BENCH), "session", str(MODEL)], capture_output=True, text=True, check=True).stdout)
print(f"cutout on the cached session {session['reuse']:.1f} ms, with a rebuilt session {session['rebuild']:.1f} ms "
      f"(rebuild / reuse {session['rebuildOverReuse']:.2f}; the generated model is tiny, a real one costs far more to load)")

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-removebg-bench-"))
try:
    src = work / "big.png"
    Image.fromarray(rng.integers(0, 256, (4000, 6000, 3), dtype=np.uint8), "RGB").save(src, compress_level=1)
    models = work / "data" / "app.velmora.desktop" / "models"
    models.mkdir(parents=True)
    shutil.copy(MODEL, models / MODEL.name)
    env = {"XDG_DATA_HOME": str(work / "data"), "XDG_CONFIG_HOME": str(work / "config"), "XDG_CACHE_HOME": str(work / "cache"),
           "PATH": "/usr/bin:/bin"}
    req = json.dumps({"requests": [{"input": str(src), "output": str(work / "out.png")}]})
    t = time.perf_counter()
    timed = subprocess.run(["/usr/bin/time", "-f", "%M", str(INVOKE), "remove_bg_images", req], env=env, capture_output=True,
                           text=True, check=True)
    elapsed = time.perf_counter() - t
    peak_mb = int(timed.stderr.strip().splitlines()[-1]) / 1024
    raster_mb = 6000 * 4000 * 4 / 1024 / 1024
    print(f"24 MP PNG: {elapsed:.1f} s whole process, peak RSS {peak_mb:.0f} MB = {peak_mb / raster_mb:.2f} x the decoded "
          f"RGBA source ({raster_mb:.0f} MB)")
finally:
    shutil.rmtree(work, ignore_errors=True)
