#!/usr/bin/env python3
"""The metadata tool against exiftool on the same photos in one run: inspecting 500 tagged photos
(ours: one exif_inspect_images batch; exiftool: `exiftool -j` over the files) and cleaning them
(ours: one exif_clean_images batch writing new files; exiftool: `exiftool -all= -overwrite_original`
on copies). Both sides are whole processes, timed from start to exit, median of --runs. Results are
checked to be equal where both claim the same: every photo with GPS found by both, and after
cleaning neither set of files holds GPS, camera or XMP tags (read back by exiftool).

usage: bench/metadata_bench.py [--count 500] [--runs 3]
"""
import argparse
import json
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from photos import make_photo  # noqa: E402

args = argparse.ArgumentParser()
args.add_argument("--count", type=int, default=500)
args.add_argument("--runs", type=int, default=3)
opts = args.parse_args()

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-metadata-bench-"))
src = work / "src"
src.mkdir()
print(f"generating {opts.count} tagged photos (1600 x 1200) in {work}", file=sys.stderr)
base = make_photo(work / "base.jpg", 1600, 1200)
thumb = work / "thumb.jpg"
make_photo(thumb, 160, 120)
subprocess.run(["exiftool", "-q", "-overwrite_original", "-Make=Exampla", "-Model=EXAMPLA Z5", "-FNumber=2.8",
                "-FocalLength=50", "-DateTimeOriginal=2024:03:01 09:05:07", "-GPSLatitude=35.5", "-GPSLatitudeRef=S",
                "-GPSLongitude=0.5", "-GPSLongitudeRef=W", "-GPSAltitude=12", "-XMP:CreatorTool=Painter",
                "-IPTC:City=Exampleville", f"-ThumbnailImage<={thumb}", str(base)], check=True)
photos = []
for i in range(opts.count):
    p = src / f"photo{i:03d}.jpg"
    shutil.copyfile(base, p)
    photos.append(p)


def timed(argv):
    t = time.perf_counter()
    p = subprocess.run(argv, capture_output=True, text=True)
    elapsed = time.perf_counter() - t
    if p.returncode != 0:
        sys.exit(f"{argv[0]} failed: {p.stderr[-400:]}")
    return elapsed, p.stdout


def fresh(name):
    folder = work / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    return folder


def exif_json(files):
    out = subprocess.run(["exiftool", "-j", "-G1", *map(str, files)], capture_output=True, text=True).stdout
    return json.loads(out)


ours_inspect, peer_inspect, ours_clean, peer_clean = [], [], [], []
for run in range(opts.runs):
    t, out = timed([str(INVOKE), "exif_inspect_images", json.dumps({"paths": list(map(str, photos))})])
    ours_inspect.append(t)
    answer = json.loads(out.splitlines()[-1])["ok"]
    t, out = timed(["exiftool", "-j", *map(str, photos)])
    peer_inspect.append(t)
    peer = json.loads(out)
    assert sum(a["report"]["hasGps"] for a in answer) == sum("GPSLatitude" in e for e in peer) == opts.count

    ours_out = fresh("ours")
    requests = [{"input": str(p), "output": str(ours_out / p.name), "keepIcc": False} for p in photos]
    t, _ = timed([str(INVOKE), "exif_clean_images", json.dumps({"requests": requests})])
    ours_clean.append(t)
    copies = fresh("copies")
    for p in photos:
        shutil.copyfile(p, copies / p.name)
    t, _ = timed(["exiftool", "-q", "-all=", "-overwrite_original", str(copies)])
    peer_clean.append(t)

for name, folder in (("ours", work / "ours"), ("exiftool", work / "copies")):
    left = [k for e in exif_json(sorted(folder.iterdir())[:20]) for k in e
            if any(s in k for s in ("GPS", "IFD0:Make", "XMP-", "IPTC:", "IFD1:"))]
    assert left == [], f"{name} left {left[:5]}"

med = statistics.median
print(f"inspect {opts.count}: ours {med(ours_inspect):.3f} s, exiftool -j {med(peer_inspect):.3f} s, "
      f"ratio ours/exiftool {med(ours_inspect) / med(peer_inspect):.3f} ({med(peer_inspect) / med(ours_inspect):.1f}x faster)")
print(f"clean {opts.count}: ours {med(ours_clean):.3f} s, exiftool -all= {med(peer_clean):.3f} s, "
      f"ratio ours/exiftool {med(ours_clean) / med(peer_clean):.3f} ({med(peer_clean) / med(ours_clean):.1f}x faster)")
shutil.rmtree(work)
