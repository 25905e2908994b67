#!/usr/bin/env python3
"""The compress tool against the encoders a user would run instead, on the same photos in one run:
mozjpeg's cjpeg (quality 82, progressive, optimised: our profile, on one thread per file),
libjpeg-turbo's cjpeg -progressive -optimize (fed by djpeg), cwebp -q 82 and pngquant (the same
libimagequant, at the settings our quality 82 uses), each driven by GNU parallel with 4 jobs. Ours
is one compress_images batch (4 workers). Decoding is included on both sides. Reports the time and
the total output size of ours divided by the peer's, per row.

usage: bench/compress_bench.py [--count 50] [--formats jpeg,webp,png] [--invoke PATH] [--before PATH]
                               [--no-install]
--invoke times another build of ours; --before adds a JPEG row with an earlier build as the peer. Installs its peers (webp, pngquant,
libjpeg-turbo-progs, parallel) with apt-get unless --no-install is given.
"""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
CJPEG = ROOT / ".deps" / "mozjpeg" / "bin" / "cjpeg"
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from photos import make_photos  # noqa: E402

args = argparse.ArgumentParser()
args.add_argument("--count", type=int, default=50)
args.add_argument("--quality", type=int, default=82)
args.add_argument("--formats", default="jpeg,webp,png")
args.add_argument("--invoke", default=str(INVOKE))
args.add_argument("--before")
args.add_argument("--no-install", action="store_true")
opts = args.parse_args()
formats = opts.formats.split(",")

TURBO_CJPEG = "/usr/bin/cjpeg"  # libjpeg-turbo's, from Debian's libjpeg-turbo-progs
peers = {"parallel": "parallel"}
if "jpeg" in formats:
    peers.update({TURBO_CJPEG: "libjpeg-turbo-progs", "djpeg": "libjpeg-turbo-progs"})
if "webp" in formats:
    peers["cwebp"] = "webp"
if "png" in formats:
    peers["pngquant"] = "pngquant"
missing = sorted({pkg for tool, pkg in peers.items() if shutil.which(tool) is None})
if missing:
    if opts.no_install:
        sys.exit(f"missing peers: {' '.join(missing)}")
    apt = ["apt-get", "install", "-y", "--no-install-recommends", "-o", "DPkg::Lock::Timeout=300", *missing]
    subprocess.run(apt if os.geteuid() == 0 else ["sudo", *apt], check=True, stdout=subprocess.DEVNULL)

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-compress-bench-"))
sizes = {f"photo{i:02d}": ((4000, 3000) if i % 2 == 0 else (6000, 4000)) for i in range(opts.count)}
print(f"generating {opts.count} photos (12 and 24 MP) in {work}", file=sys.stderr)
jpegs = make_photos(work / "jpeg", sizes)
pngs = [] if "png" not in formats else make_photos(work / "png", {k: (w // 2, h // 2) for k, (w, h) in sizes.items()}, suffix=".png")

q = opts.quality
colors = 256 if q >= 90 else max(16, min(256, round(16 * 2 ** ((q - 10) / 20))))
dither = min(((max(q, 10) - 10) / 90) ** 2, 1)


def total_size(folder):
    return sum(p.stat().st_size for p in pathlib.Path(folder).iterdir())


def ours(fmt, sources, out, invoke=None):
    out.mkdir()
    requests = [{"input": str(s), "output": str(out / (s.stem + "." + fmt.replace("jpeg", "jpg"))),
                 "format": fmt, "quality": q} for s in sources]
    t = time.perf_counter()
    p = subprocess.run([invoke or opts.invoke, "compress_images", json.dumps({"requests": requests})], capture_output=True, text=True)
    elapsed = time.perf_counter() - t
    items = json.loads(p.stdout.splitlines()[-1])["ok"]
    failed = [i["error"] for i in items if i["error"]]
    assert not failed, failed[:3]
    return elapsed, total_size(out)


def peer(command, sources, out):
    out.mkdir()
    t = time.perf_counter()
    subprocess.run(["parallel", "-j4", *command, ":::", *map(str, sources)], check=True, cwd=out,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t, total_size(out)


rows = {}
if "jpeg" in formats:
    mine = ours("jpeg", jpegs, work / "ours-jpeg")
    rows["jpeg/moz"] = (mine, peer([str(CJPEG), "-quality", str(q), "-progressive", "-optimize", "-outfile", "{/.}.jpg",
                                    "{}"], jpegs, work / "cjpeg"))
    rows["jpeg/turbo"] = (mine, peer([f"djpeg {{}} | {TURBO_CJPEG} -quality {q} -progressive -optimize >{{/.}}.jpg"],
                                     jpegs, work / "turbo"))
    if opts.before:
        rows["jpeg/before"] = (mine, ours("jpeg", jpegs, work / "before-jpeg", opts.before))
if "webp" in formats:
    rows["webp"] = (ours("webp", jpegs, work / "ours-webp"),
                    peer(["cwebp", "-quiet", "-q", str(q), "{}", "-o", "{/.}.webp"], jpegs, work / "cwebp"))
if "png" in formats:
    rows["png"] = (ours("png", pngs, work / "ours-png"),
                   peer(["pngquant", "--force", "--speed", "4", "--quality", f"0-{q}", f"--floyd={dither:.4f}",
                         "--output", "{/.}.png", str(colors), "{}"], pngs, work / "pngquant"))
print(f"{'row':10} {'ours s':>8} {'peer s':>8} {'time ratio':>10} {'ours MB':>8} {'peer MB':>8} {'size ratio':>10}")
for fmt, ((t_ours, s_ours), (t_peer, s_peer)) in rows.items():
    print(f"{fmt:10} {t_ours:8.2f} {t_peer:8.2f} {t_ours / t_peer:10.2f} {s_ours / 1e6:8.1f} {s_peer / 1e6:8.1f} "
          f"{s_ours / s_peer:10.3f}")
shutil.rmtree(work)
