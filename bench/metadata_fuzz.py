#!/usr/bin/env python3
"""Fuzzing pass over the metadata readers and rewrites: exiftool-tagged fixtures of every container
are mutated (bit flips, overwritten runs, truncations, inserted bytes, lengths set to extremes) and
each mutant is inspected and cleaned (all and gpsOnly) through one velmora-invoke session. Run it on
the sanitizer build: a report of AddressSanitizer or UndefinedBehaviorSanitizer ends the session and
the mutant that caused it is kept for a test.

usage: bench/metadata_fuzz.py [--build build-asan] [--count 300] [--seed 1]
"""
import argparse
import json
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
args = argparse.ArgumentParser()
args.add_argument("--build", default="build-asan")
args.add_argument("--count", type=int, default=300, help="mutants per fixture")
args.add_argument("--seed", type=int, default=1)
opts = args.parse_args()
invoke = ROOT / opts.build / "bin" / "velmora-invoke"
rnd = random.Random(opts.seed)
work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-metadata-fuzz-"))


def fixtures():
    from PIL import Image, ImageCms
    icc = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
    img = Image.new("RGB", (24, 16))
    img.putdata([((x * 9) % 256, (y * 13) % 256, 90) for y in range(16) for x in range(24)])
    out = []
    for ext, opts_ in (("jpg", {}), ("png", {}), ("webp", {"lossless": True}), ("tif", {})):
        path = work / f"base.{ext}"
        img.save(path, icc_profile=icc, **opts_)
        out.append(path)
    heic = work / "base.heic"
    subprocess.run(["/usr/bin/convert", str(work / "base.png"), str(heic)], check=True)
    out.append(heic)
    thumb = work / "thumb.jpg"
    img.resize((8, 6)).save(thumb)
    tags = ["-Make=Exampla", "-Model=Z5", "-GPSLatitude=35.5", "-GPSLatitudeRef=S", "-GPSLongitude=1",
            "-GPSLongitudeRef=W", "-GPSAltitude=12", "-XMP:CreatorTool=Painter", "-XMP:GPSLatitude=35.5 S",
            "-IPTC:City=Exampleville", "-Comment=Steps: 20, Sampler: Euler", "-Orientation#=6"]
    subprocess.run(["exiftool", "-q", "-q", "-overwrite_original", *tags, *map(str, out)], check=False)
    subprocess.run(["exiftool", "-q", "-q", "-overwrite_original", f"-ThumbnailImage<={thumb}", str(out[0])], check=False)
    return out


def mutate(data):
    b = bytearray(data)
    for _ in range(rnd.randint(1, 4)):
        kind = rnd.randrange(5)
        at = rnd.randrange(len(b)) if b else 0
        if kind == 0 and b:
            b[at] ^= 1 << rnd.randrange(8)
        elif kind == 1 and b:
            for i in range(at, min(len(b), at + rnd.randint(1, 8))):
                b[i] = rnd.choice((0x00, 0xFF, 0x7F, 0x80, rnd.randrange(256)))
        elif kind == 2:
            del b[rnd.randrange(len(b) + 1):]
        elif kind == 3:
            b[at:at] = bytes(rnd.randrange(256) for _ in range(rnd.randint(1, 16)))
        elif len(b) > at + 4:
            b[at:at + 4] = rnd.choice((b"\xff\xff\xff\xff", b"\x00\x00\x00\x00", b"\x7f\xff\xff\xff", b"\x00\x00\x00\x01"))
    return bytes(b)


def main():
    if not invoke.exists():
        sys.exit(f"build {invoke} first (cmake -B {opts.build} -DVELMORA_SANITIZE=ON)")
    mutants = []
    for base in fixtures():
        data = base.read_bytes()
        for i in range(opts.count):
            path = work / f"m-{base.stem}-{base.suffix[1:]}-{i}{base.suffix}"
            path.write_bytes(mutate(data))
            mutants.append(path)
    lines, n = [], 0
    for path in mutants:
        out = work / "out"
        for cmd, args_ in (("exif_inspect_image", {"path": str(path)}),
                           ("exif_clean_image", {"request": {"input": str(path), "output": str(out / path.name)}}),
                           ("exif_clean_image", {"request": {"input": str(path), "output": str(out / ("g" + path.name)),
                                                             "mode": "gpsOnly"}})):
            n += 1
            lines.append(json.dumps({"id": n, "cmd": cmd, "args": args_, "file": str(path)}))
    by_id = {json.loads(l)["id"]: json.loads(l)["file"] for l in lines}
    p = subprocess.run([str(invoke), "--session"], input="\n".join(lines) + "\n", capture_output=True, text=True)
    answered, broken = set(), []
    for l in p.stdout.split("\n"):
        if not l.startswith('{"id"'):
            continue
        try:
            answered.add(json.loads(l)["id"])
        except ValueError:
            broken.append(l)
    if broken:
        print("answers that are not JSON:", broken[0][:2000])
    missing = sorted(set(by_id) - answered)
    sanitizer = [l for l in p.stderr.split("\n") if "Sanitizer" in l or "runtime error" in l]
    print(f"{len(mutants)} mutants, {n} commands, {len(answered)} answered, exit {p.returncode}")
    if sanitizer or missing or broken or p.returncode != 0:
        print("\n".join(sanitizer[:20]))
        if missing:
            print("first unanswered:", by_id[missing[0]])
        print(f"mutants kept in {work}")
        sys.exit(1)
    shutil.rmtree(work)


main()
