#!/usr/bin/env python3
"""Thumbnails and probing against the peers a user would pick instead, reported as ratios (ours /
theirs; below 1 is better for us).

- thumbnails (longest edge 360, JPEG quality 82, cold cache: every run starts from an empty
  thumbnail folder) of 200 camera photos of 12 to 24 MP (made here, every fourth stored turned
  with orientation 6) against `vipsthumbnail -s 360`: one file after another in one process, and
  with every core busy (our workers against as many vipsthumbnail processes, each given its
  share of the files);
- probing 2,000 files (the 200 photos, and PNG, WebP, TIFF, HEIC and small JPEG files hard-linked
  many times over) against `vipsheader` and `identify -ping`, each a single process over all the
  files; ours both in-process and through `velmora-invoke probe_images` (JSON answer included).

The peers are not part of the build: when vipsthumbnail, vipsheader or identify is missing this
script installs libvips-tools and imagemagick with apt-get (pass --no-install to skip them).

usage: bench/thumbnail_bench.py [--runs N] [--photos N] [--no-install] [--keep DIR]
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

from peers import ensure, have, timed
from photos import photo, photo_set

ROOT = pathlib.Path(__file__).resolve().parents[1]
BENCH = ROOT / "build" / "bin" / "thumbnail_bench"
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
PEERS = {"vipsthumbnail": "libvips-tools", "vipsheader": "libvips-tools", "/usr/bin/identify": "imagemagick"}
SIZES = [(4000, 3000), (4608, 3456), (5472, 3648), (6000, 4000)]  # 12, 16, 20 and 24 MP
EDGE, QUALITY, PROBED = 360, 82, 2000

args = argparse.ArgumentParser()
args.add_argument("--runs", type=int, default=3)
args.add_argument("--photos", type=int, default=200)
args.add_argument("--no-install", action="store_true")
args.add_argument("--keep", help="make the files in (or reuse them from) this folder and leave them there")
opts = args.parse_args()
ensure(PEERS, install=not opts.no_install)
if not BENCH.exists():
    sys.exit(f"build the benchmarks first ({BENCH})")

work = pathlib.Path(opts.keep or tempfile.mkdtemp(prefix="velmora-thumbnail-bench-"))
work.mkdir(parents=True, exist_ok=True)
cores = os.cpu_count() or 4


def made_once(folder, make):
    """The files of `folder`, made by `make(folder)` unless an earlier run with --keep left them."""
    done = folder / ".done"
    if not done.exists():
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        make(folder)
        done.write_text("")
    return sorted(p for p in folder.iterdir() if not p.name.startswith("."))


def probe_set(folder):
    """Besides the photos: a few files of every other format, each linked many times."""
    from PIL import Image
    base = photo(1600, 1200)
    originals = []
    for name, save in {
        "small.jpg": lambda p: base.save(p, quality=90),
        "turned.jpg": lambda p: base.transpose(Image.Transpose.ROTATE_90).save(p, quality=90, exif=turned_exif()),
        "screen.png": lambda p: base.save(p),
        "photo.webp": lambda p: base.save(p, quality=85),
        "pages.tif": lambda p: base.save(p, save_all=True, append_images=[base.resize((800, 600))] * 2),
    }.items():
        save(folder / name)
        originals.append(folder / name)
    if have("vips"):
        subprocess.run(["vips", "copy", str(folder / "small.jpg"), str(folder / "phone.heic")], check=True)
        originals.append(folder / "phone.heic")
    return originals


def turned_exif():
    from PIL import Image
    exif = Image.Exif()
    exif[0x0112] = 6
    return exif.tobytes()


def linked(folder, originals, count):
    links = []
    for i in range(count):
        source = originals[i % len(originals)]
        link = folder / f"{i:04d}-{source.name}"
        if not link.exists():
            os.link(source, link)
        links.append(link)
    return links


def write_list(paths, name):
    listing = work / name
    listing.write_text("".join(f"{p}\n" for p in paths))
    return listing


def fresh(folder):
    def clear():
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
    return clear


def ours(argv):
    return json.loads(subprocess.run(argv, check=True, capture_output=True, text=True).stdout.splitlines()[-1])


def folder_bytes(folder):
    return sum(p.stat().st_size for p in folder.iterdir())


photos = made_once(work / "photos", lambda f: photo_set(f, opts.photos, SIZES))
photo_list = write_list(photos, "photos.txt")
report = {"runs": opts.runs, "cores": cores, "thumbnails": {"files": len(photos), "edge": EDGE}, "probing": {}}

# Thumbnails. Ours: one process, one worker, then a worker per core.
cache, peer_out = work / "cache", work / "vips"
t = report["thumbnails"]
for workers, key in ((1, "sequential"), (cores, "parallel")):
    argv = [str(BENCH), "thumbs", str(cache), str(EDGE), str(workers), str(photo_list)]
    best, _ = timed(argv, opts.runs, before=fresh(cache))
    t[f"ours_{key}_s"] = round(best, 3)
t["ours_bytes"] = folder_bytes(cache)
first = ours([str(BENCH), "phases", str(EDGE), str(photos[-1])])
t["phases_24mp_ms"] = {k: first[k] for k in ("readMs", "decodeMs", "encodeMs")}

vips = ["vipsthumbnail", "-s", str(EDGE), "-o", f"{peer_out}/%s.jpg[Q={QUALITY}]"]
best, _ = timed(vips + [str(p) for p in photos], opts.runs, before=fresh(peer_out))
t["vipsthumbnail_sequential_s"] = round(best, 3)
t["vipsthumbnail_bytes"] = folder_bytes(peer_out)
shares = [photos[i::cores] for i in range(cores)]


def vips_parallel():
    running = [subprocess.Popen(vips + [str(p) for p in share], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
               for share in shares if share]
    for p in running:
        if p.wait() != 0:
            raise RuntimeError("vipsthumbnail failed")


samples = []
for _ in range(opts.runs):
    fresh(peer_out)()
    start = time.perf_counter()
    vips_parallel()
    samples.append(time.perf_counter() - start)
t["vipsthumbnail_parallel_s"] = round(min(samples), 3)
t["time_vs_vipsthumbnail_sequential"] = round(t["ours_sequential_s"] / t["vipsthumbnail_sequential_s"], 2)
t["time_vs_vipsthumbnail_parallel"] = round(t["ours_parallel_s"] / t["vipsthumbnail_parallel_s"], 2)
t["bytes_vs_vipsthumbnail"] = round(t["ours_bytes"] / t["vipsthumbnail_bytes"], 3)

# Probing 2,000 files.
others = made_once(work / "probe-originals", probe_set)
(work / "probe-links").mkdir(exist_ok=True)
probe_files = photos + linked(work / "probe-links", others, PROBED - len(photos))
probe_list = write_list(probe_files, "probe.txt")
p = report["probing"]
p["files"] = len(probe_files)
best, _ = timed([str(BENCH), "probe", str(probe_list)], opts.runs)
p["ours_s"] = round(best, 4)
session = work / "session.jsonl"
session.write_text(json.dumps({"id": 1, "cmd": "probe_images", "args": {"paths": [str(f) for f in probe_files]}}) + "\n")
samples = []
for _ in range(opts.runs):
    start = time.perf_counter()
    with session.open() as lines:
        subprocess.run([str(INVOKE), "--session"], stdin=lines, check=True, stdout=subprocess.DEVNULL)
    samples.append(time.perf_counter() - start)
p["ours_invoke_s"] = round(min(samples), 4)
names = [str(f) for f in probe_files]
for peer, argv in (("vipsheader", ["vipsheader"]), ("identify", ["/usr/bin/identify", "-ping", "-format", "%w %h\n"])):
    best, _ = timed(argv + names, opts.runs)
    p[f"{peer}_s"] = round(best, 4)
    p[f"time_vs_{peer}"] = round(p["ours_s"] / best, 3)
    p[f"invoke_time_vs_{peer}"] = round(p["ours_invoke_s"] / best, 3)
p["ours_ms_per_100_files"] = round(p["ours_s"] * 1000 * 100 / len(probe_files), 2)

print(json.dumps(report, indent=2))
if not opts.keep:
    shutil.rmtree(work)
