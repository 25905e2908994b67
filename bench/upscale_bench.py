#!/usr/bin/env python3
"""The upscale engine with the real RDN network (tests/fixtures/models/convert_rdn.py):

1. Speed: a 2000 x 1500 photo-like raster upscaled 4x through the tool's tiles, against the same
   network run untiled on the whole raster by a minimal ONNX Runtime program (the overhead is
   ours: cutting, filling, pasting, and the tiles' context). The untiled run of 2000 x 1500 needs
   about 26 GB for the network's full-size feature maps, so by default the two are compared at
   1000 x 750 (about 6.5 GB untiled) and only the tiled run is timed at 2000 x 1500; --full
   compares both at 2000 x 1500.
2. Memory: the tiled run's peak RSS as the input area doubles, beside the output buffer
   (16 x 4 bytes per input pixel): what is left beyond the buffers should stay flat.

Each figure comes from a fresh process (build/bin/upscale_bench).

usage: bench/upscale_bench.py [--full]
"""
import argparse
import json
import pathlib
import subprocess

ROOT = pathlib.Path(__file__).resolve().parents[1]
BENCH = ROOT / "build" / "bin" / "upscale_bench"
GENERATED = ROOT / "tests" / "fixtures" / "models" / "generated"
MODEL = GENERATED / "rdn-x4.onnx"

args = argparse.ArgumentParser()
args.add_argument("--full", action="store_true", help="run the untiled network at 2000 x 1500 too (about 26 GB)")
opts = args.parse_args()
if not MODEL.exists():
    subprocess.run(["/usr/bin/python3", str(GENERATED.parent / "generate.py"), str(GENERATED)], check=True)
if not MODEL.exists():
    raise SystemExit(f"{MODEL} is missing: scripts/bootstrap fetches the network, generate.py converts it")


def run(mode, w, h):
    out = subprocess.run([str(BENCH), mode, str(MODEL), str(w), str(h)], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


MB = 1024 * 1024
print("speed, 4x with the RDN network (ms; ours tiled / the bare network untiled):")
for w, h in ([(1000, 750), (2000, 1500)] if not opts.full else [(2000, 1500)]):
    tiled = run("tiled", w, h)
    if (w, h) == (2000, 1500) and not opts.full:
        print(f"  {w}x{h}: tiled {tiled['ms']:.0f} ms (untiled only with --full)")
        continue
    bare = run("untiled", w, h)
    print(f"  {w}x{h}: tiled {tiled['ms']:.0f} ms, untiled {bare['ms']:.0f} ms, ratio {tiled['ms'] / bare['ms']:.2f}; "
          f"peak RSS tiled {tiled['peakRssKb'] / 1024:.0f} MB, untiled {bare['peakRssKb'] / 1024:.0f} MB")

print("peak memory of the tiled run as the input area doubles (MB):")
print(f"  {'input':<12} {'output buffer':>13} {'peak RSS':>10} {'peak - output - source - RGB copy':>36}")
w, h = 500, 375
for _ in range(5):
    r = run("tiled", w, h)
    output = w * h * 16 * 4 / MB
    inputs = w * h * (4 + 3) / MB  # the source and the engine's RGB copy of it
    peak = r["peakRssKb"] / 1024
    print(f"  {f'{w}x{h}':<12} {output:13.0f} {peak:10.0f} {peak - output - inputs:36.0f}")
    w, h = round(w * 2 ** 0.5), round(h * 2 ** 0.5)
