#!/usr/bin/env python3
"""Imaging codecs on real-size photos (12 and 24 MP, made here: no downloads) against the peers a
user would pick instead, reported as ratios (ours / theirs; below 1 is better for us).

- decode + encode JPEG (read, decode, encode at the same quality, write) against `vips copy` and
  ImageMagick `convert`, each as one process per file;
- JPEG size at equal quality against mozjpeg's own cjpeg built from the same source (.deps), fed
  the same decoded pixels;
- WebP size and time at equal quality against cwebp, fed the same pixels.

The peers are not part of the build: when vips, convert or cwebp is missing this script installs
libvips-tools, imagemagick and webp with apt-get (pass --no-install to skip those peers instead).

usage: bench/imaging_bench.py [--runs N] [--no-install] [--quality Q]
"""
import argparse
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from peers import ensure, have, timed  # noqa: E402
from photos import make_photos as generate  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[1]
BENCH = ROOT / "build" / "bin" / "imaging_bench"
CJPEG = ROOT / ".deps" / "mozjpeg" / "bin" / "cjpeg"
PEERS = {"vips": "libvips-tools", "/usr/bin/convert": "imagemagick", "cwebp": "webp"}

args = argparse.ArgumentParser()
args.add_argument("--runs", type=int, default=3)
args.add_argument("--quality", type=int, default=82)
args.add_argument("--no-install", action="store_true")
opts = args.parse_args()


ensure(PEERS, install=not opts.no_install)

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-imaging-bench-"))


def make_photos():
    return generate(work, {"photo-12mp": (4000, 3000), "photo-24mp": (6000, 4000)})


def ours(mode, quality, photo, out):
    line = subprocess.run([str(BENCH), mode, str(quality), str(out), str(photo)], check=True,
                          capture_output=True, text=True).stdout.splitlines()[-1]
    return json.loads(line)


photos = make_photos()
q = opts.quality
report = {"quality": q, "runs": opts.runs, "files": []}
for photo in photos:
    out = work / "out"
    out.mkdir(exist_ok=True)
    row = {"file": photo.name}
    phases = ours("jpeg", q, photo, out)
    row.update({k: phases[k] for k in ("width", "height", "decodeMs", "encodeMs")})
    t_ours = timed([str(BENCH), "jpeg", str(q), str(out), str(photo)], opts.runs)
    row["ours_jpeg_s"] = round(t_ours[0], 3)
    if have("vips"):
        t = timed(["vips", "copy", str(photo), f"{out}/vips.jpg[Q={q}]"], opts.runs)
        row["vips_jpeg_s"] = round(t[0], 3)
        row["time_vs_vips"] = round(t_ours[0] / t[0], 2)
        row["size_vs_vips"] = round((out / f"{photo.stem}.jpeg").stat().st_size / (out / "vips.jpg").stat().st_size, 4)
        t = timed(["vips", "copy", str(photo), f"{out}/vips-opt.jpg[Q={q},optimize_coding,interlace]"], opts.runs)
        row["vips_progressive_s"] = round(t[0], 3)
        row["time_vs_vips_progressive"] = round(t_ours[0] / t[0], 2)
    if have("/usr/bin/convert"):
        t = timed(["/usr/bin/convert", str(photo), "-quality", str(q), f"{out}/im.jpg"], opts.runs)
        row["imagemagick_jpeg_s"] = round(t[0], 3)
        row["time_vs_imagemagick"] = round(t_ours[0] / t[0], 2)

    # Sizes from the same pixels: ours from the photo, the reference encoders from our decode of it
    # written as PPM; equal settings.
    subprocess.run([str(BENCH), "ppm", str(out), str(photo)], check=True)
    ppm = out / f"{photo.stem}.ppm"
    sizes = {}
    for quality in (75, q, 90):
        mine_jpeg = ours("jpeg", quality, photo, out)
        mine = mine_jpeg["bytesOut"]
        ref = out / "cjpeg.jpg"
        # cjpeg picks 4:2:2 from quality 80 and 4:4:4 from 90 on its own; the library default, which
        # our encoder keeps, is 4:2:0: "-sample 2x2" makes the settings equal.
        t = timed([str(CJPEG), "-quality", str(quality), "-sample", "2x2", "-outfile", str(ref), str(ppm)], 1)
        sizes[f"jpeg_q{quality}_vs_cjpeg"] = round(mine / ref.stat().st_size, 4)
        if quality == q:
            row["jpeg_encode_vs_cjpeg_process"] = round(mine_jpeg["encodeMs"] / 1000 / t[0], 2)
        subprocess.run([str(CJPEG), "-quality", str(quality), "-outfile", str(ref), str(ppm)], check=True)
        sizes[f"jpeg_q{quality}_vs_cjpeg_own_sampling"] = round(mine / ref.stat().st_size, 4)
        if have("cwebp"):
            mine_webp = ours("webp", quality, photo, out)
            ref = out / "cwebp.webp"
            t = timed(["cwebp", "-quiet", "-q", str(quality), str(ppm), "-o", str(ref)], 1)
            sizes[f"webp_q{quality}_vs_cwebp"] = round(mine_webp["bytesOut"] / ref.stat().st_size, 4)
            if quality == q:
                row["webp_encode_vs_cwebp_process"] = round((mine_webp["decodeMs"] + mine_webp["encodeMs"]) / 1000 / t[0], 2)
    row["size_ratios"] = sizes
    report["files"].append(row)
    shutil.rmtree(out)

print(json.dumps(report, indent=2))
shutil.rmtree(work)
