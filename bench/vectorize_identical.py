#!/usr/bin/env python3
"""Checks that two builds of the vectorizer write byte-identical SVGs: the bench's logo and photo
(in colour and thresholded), the end-to-end test's logo and a set of small awkward pictures
(keyed transparency, noise, single pixels, stripes, an oversized picture that is downscaled),
each under a matrix of options. Used before and after a change to the tracing code that must
not change what it draws.

usage: bench/vectorize_identical.py BASELINE_INVOKE [CANDIDATE_INVOKE] [--inputs DIR] [--quick]
  CANDIDATE_INVOKE defaults to build/bin/velmora-invoke; DIR keeps the generated pictures (made
  once, so both builds read the same bytes).
"""
import argparse
import concurrent.futures
import hashlib
import json
import pathlib
import random
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

BIG_OPTIONS = [
    {},
    {"colorMode": "binary"},
    {"hierarchical": "cutout"},
    {"curveMode": "polygon"},
    {"curveMode": "pixel"},
    {"removeBackground": True},
    {"colorMode": "binary", "curveMode": "polygon"},
    {"layerDifference": 0},
]
SMALL_OPTIONS = BIG_OPTIONS + [
    {"colorMode": "binary", "curveMode": "pixel"},
    {"colorMode": "binary", "invert": True, "binaryThreshold": 90},
    {"colorPrecision": 8},
    {"colorPrecision": 1},
    {"filterSpeckle": 0},
    {"filterSpeckle": 64},
    {"layerDifference": 255},
    {"cornerThreshold": 0, "pathPrecision": 0},
    {"cornerThreshold": 180, "pathPrecision": 6},
    {"hierarchical": "cutout", "curveMode": "polygon", "layerDifference": 0},
    {"maxDimension": 37},
    {"maxDimension": 0},
]


def make_inputs(folder):
    from PIL import Image, ImageDraw
    from photos import photo
    import vectorize_inputs as inputs
    folder.mkdir(parents=True, exist_ok=True)
    big, small = [], []

    def save(img, name, into):
        path = folder / name
        if not path.exists():
            img.save(path)
        into.append(path)

    save(inputs.logo(), "logo.png", big)
    ph = photo(1600, 1067, 3)
    save(ph, "photo.png", big)
    save(inputs.thresholded(Image.open(folder / "logo.png")), "logo-bw.png", big)
    save(inputs.thresholded(ph), "photo-bw.png", big)
    save(photo(2400, 1500, 5), "photo-large.png", big)
    save(inputs.e2e_logo(), "e2e-logo.png", small)
    rng = random.Random(23)
    palette = [(255, 255, 255, 255), (220, 20, 30, 255), (20, 40, 200, 255), (0, 0, 0, 255), (0, 0, 0, 0)]
    for name, size, colors in (("noise4", (64, 48), 4), ("noise5a", (90, 70), 5), ("noise2", (120, 80), 2)):
        img = Image.new("RGBA", size)
        img.putdata([palette[rng.randrange(colors)] for _ in range(size[0] * size[1])])
        save(img, f"{name}.png", small)
    img = Image.new("RGB", (150, 100))
    img.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(15000)])
    save(img, "noise-full.png", small)
    keyed = Image.new("RGBA", (300, 200), (0, 0, 0, 0))
    d = ImageDraw.Draw(keyed)
    d.ellipse([20, 20, 180, 180], fill=(255, 0, 0, 255))
    d.ellipse([70, 70, 130, 130], fill=(0, 0, 0, 0))
    d.rectangle([200, 40, 280, 160], fill=(0, 255, 0, 200))
    d.polygon([(210, 150), (240, 60), (270, 150)], fill=(40, 40, 200, 90))
    save(keyed, "keyed.png", small)
    save(Image.new("RGB", (1, 1), (10, 20, 30)), "one.png", small)
    two = Image.new("RGB", (2, 2), "white")
    two.putpixel((0, 0), (0, 0, 0))
    save(two, "two.png", small)
    stripes = Image.new("RGB", (1, 40), "white")
    for y in range(0, 40, 3):
        stripes.putpixel((0, y), (0, 0, 0))
    save(stripes, "column.png", small)
    checker = Image.new("RGB", (33, 33), "white")
    for y in range(33):
        for x in range(33):
            if (x + y) % 2 == 0:
                checker.putpixel((x, y), (0, 0, 0))
    save(checker, "checker.png", small)
    # A mesh of one-pixel holes: more holes than the labelling has labels.
    mesh = Image.new("RGB", (600, 600), "white")
    mesh.putdata([(0, 0, 0) if x % 2 == 0 or y % 2 == 0 else (255, 255, 255) for y in range(600) for x in range(600)])
    save(mesh, "mesh.png", small)
    grad = Image.new("RGBA", (256, 64))
    grad.putdata([(x, 255 - x, (x * 7) % 256, 255 if y < 32 else x) for y in range(64) for x in range(256)])
    save(grad, "gradient.png", small)
    # Grey sources, read as their levels where nothing else changes them.
    save(inputs.thresholded(photo(2400, 1500, 5)), "photo-large-bw.png", big)
    save(grad.convert("L"), "grey.png", small)
    save(checker.crop((0, 0, 29, 31)).convert("1"), "odd-bw.png", small)
    turned = Image.Exif()
    turned[0x0112] = 6
    if not (folder / "grey-turned.png").exists():
        grad.convert("L").save(folder / "grey-turned.png", exif=turned.tobytes())
    small.append(folder / "grey-turned.png")
    if not (folder / "grey-clear.png").exists():
        grad.convert("L").save(folder / "grey-clear.png", transparency=200)
    small.append(folder / "grey-clear.png")
    return big, small


def trace_all(invoke, jobs, out_dir):
    """One session process traces every job; answers {name: sha256 or error text}."""
    proc = subprocess.Popen([str(invoke), "--session"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    results = {}
    for i, (name, src, options) in enumerate(jobs):
        out = out_dir / f"{i}.svg"
        request = {"input": str(src), "output": str(out), "overwrite": True, "options": options}
        proc.stdin.write(json.dumps({"id": i + 1, "cmd": "vectorize_export", "args": {"request": request}}) + "\n")
        proc.stdin.flush()
        while True:
            answer = json.loads(proc.stdout.readline())
            if answer.get("id") == i + 1:
                break
        if answer.get("error") is not None or not out.exists():
            results[name] = "error: " + json.dumps(answer.get("error"))
        else:
            results[name] = hashlib.sha256(out.read_bytes()).hexdigest()
            out.unlink()
    proc.stdin.close()
    proc.wait(timeout=60)
    return results


def main():
    args = argparse.ArgumentParser()
    args.add_argument("baseline")
    args.add_argument("candidate", nargs="?", default=str(ROOT / "build" / "bin" / "velmora-invoke"))
    args.add_argument("--inputs", default=None)
    args.add_argument("--quick", action="store_true", help="the default options only")
    opts = args.parse_args()
    folder = pathlib.Path(opts.inputs or tempfile.mkdtemp(prefix="velmora-vectorize-identical-"))
    big, small = make_inputs(folder)
    jobs = []
    for paths, matrix in ((big, BIG_OPTIONS), (small, SMALL_OPTIONS)):
        for src in paths:
            for options in matrix[:2] if opts.quick else matrix:
                jobs.append((f"{src.name} {json.dumps(options, sort_keys=True)}", src, options))
    outs = [pathlib.Path(tempfile.mkdtemp(prefix="velmora-vectorize-svg-")) for _ in range(2)]
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        a, b = pool.map(lambda pair: trace_all(pair[0], jobs, pair[1]), zip((opts.baseline, opts.candidate), outs))
    differing = [name for name, _, _ in jobs if a[name] != b[name]]
    for name in differing:
        print(f"DIFFERS {name}: {a[name][:70]} vs {b[name][:70]}")
    errors = sum(1 for v in a.values() if v.startswith("error"))
    print(f"{len(jobs) - len(differing)}/{len(jobs)} identical ({errors} answered the same error on both)")
    sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()
