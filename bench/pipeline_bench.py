#!/usr/bin/env python3
"""The batch pipeline against the same chain as an ImageMagick command line: 24 MP JPEGs resized
to 1600 px on the long edge, a text watermark drawn in the bottom-right corner, written as JPEG
quality 85. Ours is one pipeline_run over the folder; the peer is `convert -resize ... -annotate`
run with GNU parallel at our worker count. Every side decodes, resizes, draws and encodes. Reports
wall time and peak resident memory (the peer's summed over its parallel processes: the peak of one
process times the workers), and ours against the bound the pipeline keeps: no more than the
workers' images in memory at once.

usage: bench/pipeline_bench.py [--count 50] [--invoke PATH] [--no-install]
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
args.add_argument("--edge", type=int, default=1600)
args.add_argument("--invoke", default=str(INVOKE))
args.add_argument("--no-install", action="store_true")
opts = args.parse_args()
ensure({"/usr/bin/convert": "imagemagick", "parallel": "parallel"}, install=not opts.no_install)

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-pipeline-bench-"))
(work / "in").mkdir()
print(f"generating {opts.count} photos of 24 MP in {work}", file=sys.stderr)
sources = photo_set(work / "in", opts.count, [(6000, 4000)])
cpus = os.cpu_count() or 2
workers = 1 if cpus <= 1 else cpus // 2 if cpus < 6 else 3
E = opts.edge


def run(argv, stdin=None):
    """Wall time, and the largest peak RSS of any one child process (KiB)."""
    wrapped = ["/usr/bin/time", "-f", "%M", "-o", str(work / "rss")]
    t = time.perf_counter()
    subprocess.run(wrapped + argv, input=stdin, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
    return time.perf_counter() - t, int((work / "rss").read_text().split()[-1])


def ours():
    out = work / "ours"
    steps = [
        {"type": "resize", "id": "r", "mode": {"kind": "edge", "edge": "long", "pixels": E}},
        {"type": "watermark", "id": "w", "config": {"kind": "text", "text": "Velmora", "size": 48, "sizeMode": "px",
                                                   "opacity": 60, "anchor": "bottomRight", "margin": 24, "color": "#FFFFFF"}},
    ]
    output = {"format": "jpeg", "quality": 85, "saveMode": "customDir", "customDir": str(out), "nameTemplate": "{name}"}
    request = {"inputs": [str(s) for s in sources], "steps": steps, "output": output}
    return run([opts.invoke, "pipeline_run", json.dumps({"request": request})])


def magick():
    # ImageMagick's own default face may be missing: the one fontconfig gives for "sans", as ours.
    font = subprocess.run(["fc-match", "-f", "%{file}", "sans"], capture_output=True, text=True).stdout.strip()
    out = work / "magick"
    out.mkdir()
    listing = "\n".join(str(s) for s in sources)
    argv = ["parallel", "-q", "-j", str(workers), "--", "/usr/bin/convert", "{}", "-filter", "Lanczos", "-resize", f"{E}x{E}",
            "-gravity", "southeast", "-font", font, "-pointsize", "48", "-fill", "rgba(255,255,255,0.6)", "-annotate", "+24+24", "Velmora",
            "-quality", "85", f"{out}/{{/.}}.jpg"]
    t, m = run(argv, stdin=listing)
    return t, m * workers


t0, m0 = ours()
t1, m1 = magick()
made = sorted(p.name for p in (work / "ours").iterdir())
assert len(made) == opts.count, f"ours wrote {len(made)} of {opts.count} outputs"
# One 24 MP source as RGBA, its resized copy and the encoder's buffers, per worker: the bound.
image_mib = 6000 * 4000 * 4 / 2**20
print(f"{opts.count} photos 6000x4000 -> {E} px long edge + text watermark, JPEG q85, {workers} workers")
print(f"{'':12} {'time s':>8} {'peak MiB':>9}")
print(f"{'ours':12} {t0:8.2f} {m0 / 1024:9.1f}")
print(f"{'ImageMagick':12} {t1:8.2f} {m1 / 1024:9.1f}")
print(f"time ours/peer {t0 / t1:.2f}, memory ours/peer {m0 / m1:.2f}; "
      f"our peak is {m0 / 1024 / image_mib:.1f} decoded sources ({workers} workers)")
