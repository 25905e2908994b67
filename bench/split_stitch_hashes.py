#!/usr/bin/env python3
"""Fingerprints every file the split and stitch benches make, plus a few cases the benches leave
out (PNG, WebP and transparent tiles, an EXIF-turned photo, 400 fixed-size tiles, names taken
beside the source, resampled and rounded stitch slots), so that a change meant only for speed can
be shown to leave every output byte as it was: run it with the old and the new binary and compare.

usage: bench/split_stitch_hashes.py [--invoke build/bin/velmora-invoke] [--small] [--out manifest.txt]
Prints one "sha256  relative/path" line per output (sorted), then the answers' names and warnings.
"""
import argparse
import hashlib
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from photos import make_photo, make_photos  # noqa: E402

args = argparse.ArgumentParser()
args.add_argument("--invoke", default=str(ROOT / "build" / "bin" / "velmora-invoke"))
args.add_argument("--small", action="store_true", help="the benches' small photos")
args.add_argument("--out", help="write the manifest here as well as to stdout")
opts = args.parse_args()


def invoke(command, payload):
    p = subprocess.run([opts.invoke, command, json.dumps(payload)], capture_output=True, text=True, check=True)
    return json.loads(p.stdout.splitlines()[-1])


def extra_sources(folder):
    from PIL import Image
    folder.mkdir()
    make_photo(folder / "wide.png", 1203, 907, seed=3)
    rgba = Image.open(make_photo(folder / "alpha.png", 801, 601, seed=4)).convert("RGBA")
    rgba.putalpha(Image.linear_gradient("L").resize(rgba.size))
    rgba.save(folder / "alpha.png")
    turned = Image.Exif()
    turned[0x0112] = 6
    Image.open(make_photo(folder / "turned.jpg", 1500, 1001, seed=5)).save(
        folder / "turned.jpg", quality=92, subsampling=2, exif=turned.tobytes())
    return folder


def split_requests(work, jpegs, extra):
    grid = {"kind": "grid", "rows": 3, "cols": 3}
    out = work / "split"
    requests = [{"input": str(s), "mode": grid, "format": "original", "quality": 92, "saveMode": "custom",
                 "outputDir": str(out / s.stem)} for s in jpegs]
    cases = [("wide.png", {"kind": "grid", "rows": 5, "cols": 4}, "original", None),
             ("wide.png", {"kind": "fixedSize", "tileWidth": 61, "tileHeight": 47}, "jpeg", None),
             ("alpha.png", {"kind": "grid", "rows": 2, "cols": 3}, "jpeg", "#336699"),
             ("alpha.png", {"kind": "grid", "rows": 3, "cols": 2}, "webp", None),
             ("alpha.png", {"kind": "fixedSize", "tileWidth": 100}, "png", None),
             ("turned.jpg", {"kind": "grid", "rows": 2, "cols": 7}, "original", None)]
    for n, (name, mode, fmt, background) in enumerate(cases):
        request = {"input": str(extra / name), "mode": mode, "format": fmt, "quality": 80, "saveMode": "custom",
                   "outputDir": str(out / f"case{n}")}
        if background:
            request["background"] = background
        requests.append(request)
    return requests


def beside_source_requests(extra):
    """One batch each, so that which run takes which name is fixed: the second's are numbered."""
    beside = {"input": str(extra / "turned.jpg"), "mode": {"kind": "grid", "rows": 3, "cols": 1},
              "format": "original", "saveMode": "original"}
    return [beside, beside, {"input": str(extra / "turned.jpg"), "mode": {"kind": "grid", "rows": 1, "cols": 2},
                             "format": "png", "saveMode": "subfolder"}]


def stitch_requests(work, sources, extra):
    w, h = 2400 // (2 if opts.small else 1), 1600 // (2 if opts.small else 1)
    strip = [{"input": str(s), "x": 0, "y": i * h, "width": w, "height": h, "fit": "contain"}
             for i, s in enumerate(sources)]
    yield {"output": str(work / "stitch-strip.jpg"), "canvasWidth": w, "canvasHeight": h * len(sources),
           "format": "jpeg", "quality": 90, "overwrite": True, "slots": strip}
    mixed = [{"input": str(extra / "wide.png"), "x": 10, "y": 10, "width": 500, "height": 400, "fit": "cover",
              "panX": 0.3, "zoom": 1.5, "radius": 40},
             {"input": str(extra / "alpha.png"), "x": 520, "y": 10, "width": 300, "height": 400, "fit": "contain",
              "rotate": 90, "flipH": True},
             {"input": str(extra / "turned.jpg"), "x": 100, "y": 200, "width": 600, "height": 300, "fit": "cover",
              "radius": 25, "flipV": True}]
    for fmt, transparent in (("png", True), ("jpeg", True), ("webp", False)):
        yield {"output": str(work / f"stitch-mixed-{fmt}.{ 'jpg' if fmt == 'jpeg' else fmt}"), "canvasWidth": 840,
               "canvasHeight": 520, "background": "#204060", "transparentBackground": transparent, "format": fmt,
               "quality": 85, "overwrite": True, "slots": mixed}


def main():
    work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-hashes-"))
    scale = 2 if opts.small else 1
    sizes = {f"photo{i:02d}": ((4000 // scale, 3000 // scale) if i % 2 == 0 else (6000 // scale, 4000 // scale))
             for i in range(20)}
    jpegs = make_photos(work / "jpeg", sizes)
    stitched = make_photos(work / "in", {f"photo{i:02}": (2400 // scale, 1600 // scale) for i in range(10)})
    extra = extra_sources(work / "extra")
    notes = []
    items = invoke("split_images", {"requests": split_requests(work, jpegs, extra)})["ok"]
    for request in beside_source_requests(extra):
        items += invoke("split_images", {"requests": [request]})["ok"]
    for item in items:
        outcome = item.get("outcome") or {}
        notes.append(f"split {pathlib.Path(item['input']).name}: error={item.get('error')} "
                     f"tiles={[pathlib.Path(p).relative_to(work).as_posix() for p in outcome.get('outputs', [])]} "
                     f"warnings={outcome.get('warnings')}")
    for request in stitch_requests(work, stitched, extra):
        answer = invoke("stitch_images", {"request": request})
        result = answer.get("ok") or {}
        notes.append(f"stitch {pathlib.Path(request['output']).name}: error={answer.get('error')} "
                     f"warnings={result.get('warnings')}")
    sources = {p for p in (work / "jpeg").iterdir()} | set((work / "in").iterdir())
    lines = []
    for path in sorted(p for p in work.rglob("*") if p.is_file() and p not in sources):
        lines.append(f"{hashlib.sha256(path.read_bytes()).hexdigest()}  {path.relative_to(work).as_posix()}")
    text = "\n".join(lines + notes) + "\n"
    sys.stdout.write(text)
    if opts.out:
        pathlib.Path(opts.out).write_text(text)
    print(f"{len(lines)} files", file=sys.stderr)
    shutil.rmtree(work)


main()
