#!/usr/bin/env python3
"""The vectorizer against potrace on the same inputs: a 1600 px flat-colour logo and a 1600 px
photo. potrace traces black and white only, so the pair is compared in our black-and-white mode on
the same thresholded picture (ours reads the PNG and thresholds it, potrace reads the PBM made from
that PNG); our colour trace is reported beside it on its own. Each side is one whole process per
trace. Reports the median wall time, the shapes drawn (path elements and subpaths) and the SVG
size, and the time and size ratios ours / potrace.

usage: bench/vectorize_bench.py [--runs 5] [--no-install]
"""
import argparse
import json
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from peers import ensure, timed  # noqa: E402
from photos import photo  # noqa: E402

args = argparse.ArgumentParser()
args.add_argument("--runs", type=int, default=5)
args.add_argument("--no-install", action="store_true")
opts = args.parse_args()
ensure({"potrace": "potrace"}, install=not opts.no_install)

from PIL import Image  # noqa: E402
import vectorize_inputs as inputs  # noqa: E402

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-vectorize-bench-"))


def thresholded(src, png, pbm):
    grey = inputs.thresholded(Image.open(src))
    grey.save(png)
    grey.save(pbm)


def counts(svg_path):
    text = svg_path.read_text()
    return text.count("<path"), len(re.findall(r"[Mm]", " ".join(re.findall(r'd="([^"]*)"', text)))), len(text.encode())


def ours(src, out, mode):
    request = {"input": str(src), "output": str(out), "overwrite": True, "options": {"colorMode": mode}}
    argv = [str(INVOKE), "vectorize_export", json.dumps({"request": request})]
    return timed(argv, opts.runs)[1]


rows = []
inputs.logo().save(work / "logo.png")
photo(1600, 1067, 3).save(work / "photo.png")
for name in ("logo", "photo"):
    src = work / f"{name}.png"
    thresholded(src, work / f"{name}-bw.png", work / f"{name}.pbm")
    t_bw = ours(work / f"{name}-bw.png", work / f"{name}-ours-bw.svg", "binary")
    t_peer = timed(["potrace", "-s", "-o", str(work / f"{name}-potrace.svg"), str(work / f"{name}.pbm")], opts.runs)[1]
    t_color = ours(src, work / f"{name}-ours-color.svg", "color")
    rows.append((name, "ours b/w", t_bw, counts(work / f"{name}-ours-bw.svg")))
    rows.append((name, "potrace", t_peer, counts(work / f"{name}-potrace.svg")))
    rows.append((name, "ours colour", t_color, counts(work / f"{name}-ours-color.svg")))

print(f"{'input':6} {'tracer':12} {'median s':>9} {'paths':>6} {'subpaths':>9} {'SVG KiB':>8}")
for name, tracer, t, (paths, subpaths, size) in rows:
    print(f"{name:6} {tracer:12} {t:9.3f} {paths:6} {subpaths:9} {size / 1024:8.1f}")
for i in range(0, len(rows), 3):
    (name, _, t0, c0), (_, _, t1, c1) = rows[i], rows[i + 1]
    print(f"{name}: black-and-white time ours/potrace {t0 / t1:.2f}, SVG size ours/potrace {c0[2] / c1[2]:.2f}, "
          f"subpaths ours/potrace {c0[1] / max(c1[1], 1):.2f}")
