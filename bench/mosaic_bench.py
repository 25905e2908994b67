#!/usr/bin/env python3
"""Face mosaic against the peers a user would script instead.

1. Detection: the real astronaut face (bench/faces.py) pasted at heights from 12 to 2000 pixels
   onto face-free photo-like backgrounds; for each height, whether the face is found (a face of
   the default confidence 0.6 overlapping the true box with IoU > 0.3), false faces elsewhere,
   and the time per megapixel, for our detector (face_detect_image, default and high recall) and
   for OpenCV's Haar cascade (python3-opencv, opencv-data: detectMultiScale with scale 1.1,
   3 neighbours, smallest face 10 px) on the same images. Ours runs in one velmora-invoke session
   per build, its detector built before the timed runs, as the cascade is loaded before its own.
2. Pasted-face set (--set): 16 real photographs (face-free sample photos of python3-skimage,
   scaled to 2.4-6 MP, 64 MP in all) with 3-5 astronaut faces each at heights of 12-800 pixels, turned by up to
   ±20 degrees; the faces found, the false faces at each confidence floor and the time per
   megapixel for ours (default, high recall) and the cascade, in one run.
   `--baseline INVOKE` adds another build's velmora-invoke beside ours, photo by photo, for
   before/after figures (in the sweep, its default mode only).
3. Detection batch (--batch): the pasted-face set scaled up by --batch-scale (large photos,
   JPEG), detected as one face_detect_batch, against the same photos detected one by one with
   face_detect_image (the serial loop the batch replaces) in the same session, and with
   `--baseline INVOKE` that build's face_detect_batch too; each round on fresh file names (the
   detection cache keys on the path), the order turned each round, the load average beside them;
   per row the wall time, its ratio to the first row's round by round, and the wall time spent
   outside detection (reading and decoding not hidden behind the detector: wall − Σ elapsedMs).
4. Rendering: the default mosaic of the face boxes of one large photo against ImageMagick
   covering the same rectangles with `-region WxH+X+Y -scale` down and up (its usual pixelation).

usage: bench/mosaic_bench.py [--heights 12,24,...] [--seeds 2] [--runs 3] [--set [--baseline INVOKE]]
       bench/mosaic_bench.py --batch [--batch-scale 2] [--batch-count 12] [--runs 3] [--baseline INVOKE]
"""
import argparse
import json
import pathlib
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from faces import face_scene, iou  # noqa: E402
from peers import ensure, timed  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[1]
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
CASCADE = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml"

args = argparse.ArgumentParser()
args.add_argument("--heights", default="12,16,24,32,48,64,96,128,200,300,500,800,1200,2000")
args.add_argument("--seeds", type=int, default=2)
args.add_argument("--runs", type=int, default=3)
args.add_argument("--no-install", action="store_true")
args.add_argument("--set", action="store_true", help="only the pasted-face set")
args.add_argument("--baseline", help="another build's velmora-invoke, measured beside ours on the set")
args.add_argument("--ours", default=str(INVOKE), help="the velmora-invoke measured as ours")
args.add_argument("--batch", action="store_true", help="only the detection batch of large photos")
args.add_argument("--batch-scale", type=float, default=2.0, help="the set's photos enlarged by this factor a side")
args.add_argument("--batch-count", type=int, default=12, help="photos in the batch (8-16)")
args.add_argument("--floors", default="0.6,0.7,0.8,0.9")  # the detector keeps nothing below 0.6
opts = args.parse_args()
INVOKE = pathlib.Path(opts.ours)
ensure({"/usr/bin/convert": "imagemagick"}, install=not opts.no_install)
import cv2  # noqa: E402  (python3-opencv, installed by bootstrap)


class Sessions:
    """One velmora-invoke --session per binary, its detector built by a first detection before any
    is timed, as the cascade is loaded before its runs are."""

    def __init__(self):
        self.open = {}

    def call(self, invoke, cmd, args):
        proc = self.open.get(invoke)
        if proc is None:
            proc = subprocess.Popen([str(invoke), "--session"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True, bufsize=1)
            self.open[invoke] = proc
            with tempfile.TemporaryDirectory() as d:
                warm = pathlib.Path(d) / "warm.png"
                face_scene(60, seed=1)[0].save(warm)
                for recall in (False, True):
                    self.call(invoke, "face_detect_image", {"path": str(warm), "highRecall": recall})
        proc.stdin.write(json.dumps({"id": 1, "cmd": cmd, "args": args}) + "\n")
        while True:
            line = json.loads(proc.stdout.readline())
            if "ok" in line or "error" in line:
                return line

    def close(self):
        for proc in self.open.values():
            proc.stdin.close()
            proc.wait(timeout=60)


SESSIONS = Sessions()


def ours(path, high_recall, invoke=INVOKE, floor=0.6):
    t = time.perf_counter()
    r = SESSIONS.call(invoke, "face_detect_image", {"path": str(path), "highRecall": high_recall})["ok"]
    wall = time.perf_counter() - t
    faces = [(f["x"], f["y"], f["width"], f["height"], f["confidence"]) for f in r["faces"]
             if f["confidence"] >= floor]
    return faces, r["elapsedMs"] / 1000, wall


def opencv(path, cascade):
    img = cv2.imread(str(path), cv2.IMREAD_GRAYSCALE)
    t = time.perf_counter()
    found = cascade.detectMultiScale(img, scaleFactor=1.1, minNeighbors=3, minSize=(10, 10))
    return [tuple(map(float, f)) for f in found], time.perf_counter() - t


def score(faces, truth):
    hit = any(iou(f, truth) > 0.3 for f in faces)
    return hit, sum(1 for f in faces if iou(f, truth) <= 0.3)


def detection(tmp):
    cascade = cv2.CascadeClassifier(CASCADE)
    runs = {"ours": lambda p: ours(p, False)[:2], "ours high recall": lambda p: ours(p, True)[:2]}
    if opts.baseline:
        runs = {"baseline": lambda p: ours(p, False, opts.baseline)[:2], **runs}
    runs["OpenCV cascade"] = lambda p: opencv(p, cascade)
    names = list(runs)
    totals = {n: [0, 0, 0.0, 0.0] for n in names}  # found, false faces, seconds, megapixels
    print("height  " + "  ".join(f"{n:>26}" for n in names))
    for h in map(int, opts.heights.split(",")):
        row = {n: [0, 0, 0.0] for n in names}
        mp = 0.0
        for seed in range(opts.seeds):
            scene, truth = face_scene(h, seed=seed + 11)
            path = tmp / f"scene-{h}-{seed}.png"
            scene.save(path)
            mp += scene.width * scene.height / 1e6
            for name, run in runs.items():
                faces, secs = run(path)
                hit, false = score(faces, truth)
                row[name][0] += hit
                row[name][1] += false
                row[name][2] += secs
        cells = []
        for n in names:
            found, false, secs = row[n]
            t = totals[n]
            t[0] += found
            t[1] += false
            t[2] += secs
            t[3] += mp
            cells.append(f"{found}/{opts.seeds} found {false:2} false {secs / mp:6.2f} s/MP")
        print(f"{h:6}  " + "  ".join(f"{c:>26}" for c in cells))
    count = opts.seeds * len(opts.heights.split(","))
    print("recall  " + "  ".join(f"{t[0] / count:>12.0%} {t[1]:3} false {t[2] / t[3]:5.2f} s/MP" for t in totals.values()))


def pasted_set(tmp):
    from faces import pasted_set as make_set
    cascade = cv2.CascadeClassifier(CASCADE)
    floors = [float(f) for f in opts.floors.split(",")]
    runs = [("ours", lambda p: ours(p, False, floor=0)), ("ours high recall", lambda p: ours(p, True, floor=0))]
    if opts.baseline:
        runs = [("baseline", lambda p: ours(p, False, opts.baseline, 0)),
                ("baseline high recall", lambda p: ours(p, True, opts.baseline, 0))] + runs
    runs.append(("OpenCV cascade", lambda p: opencv(p, cascade)))
    stats = {n: {"secs": 0.0, "found": {f: 0 for f in floors}, "false": {f: 0 for f in floors}} for n, _ in runs}
    mp = 0.0
    total = 0
    for n, (scene, truth) in enumerate(make_set()):
        path = tmp / f"set-{n}.jpg"
        scene.save(path, quality=92, subsampling=2)
        mp += scene.width * scene.height / 1e6
        total += len(truth)
        for name, run in runs:
            faces, secs = run(path)[:2]
            st = stats[name]
            st["secs"] += secs
            for f in floors:
                kept = [b for b in faces if len(b) < 5 or b[4] >= f]  # the cascade gives no confidence
                st["found"][f] += sum(1 for t in truth if any(iou(b, t) > 0.3 for b in kept))
                st["false"][f] += sum(1 for b in kept if all(iou(b, t) <= 0.3 for t in truth))
    load = open("/proc/loadavg").read().split()[:3]
    print(f"pasted-face set: {total} faces on 16 photos, {mp:.1f} MP, load average {' '.join(load)}")
    print(f"{'':22}{'s/MP':>7}  " + "  ".join(f"floor {f:<4} found/false" for f in floors))
    for name, st in stats.items():
        cells = [f"{st['found'][f]:>9}/{total} {st['false'][f]:>4}" for f in floors]
        if name == "OpenCV cascade":
            cells = [f"{st['found'][floors[0]]:>9}/{total} {st['false'][floors[0]]:>4}"] + [" " * 19] * (len(floors) - 1)
        print(f"{name:22}{st['secs'] / mp:7.3f}  " + "  ".join(cells))


def detect_batch(tmp):
    import os
    import statistics
    from faces import pasted_set as make_set
    from PIL import Image
    photos, mp = [], 0.0
    for n, (scene, _) in enumerate(make_set(count=opts.batch_count)):
        if opts.batch_scale != 1:
            size = (round(scene.width * opts.batch_scale), round(scene.height * opts.batch_scale))
            scene = scene.resize(size, Image.BICUBIC)
        path = tmp / f"large-{n}.jpg"
        scene.save(path, quality=92, subsampling=2)
        photos.append(path)
        mp += scene.width * scene.height / 1e6
    rounds = iter(range(1_000_000))

    def fresh():
        # New names for the same bytes: the detection cache keys on the path and its time.
        d = tmp / f"round-{next(rounds)}"
        d.mkdir()
        out = []
        for p in photos:
            os.link(p, d / p.name)
            out.append(str(d / p.name))
        return out

    def batch(invoke):
        paths = fresh()
        t = time.perf_counter()
        r = SESSIONS.call(invoke, "face_detect_batch", {"paths": paths})
        wall = time.perf_counter() - t
        assert "ok" in r and all(i["detection"] for i in r["ok"]), r
        detecting = sum(i["detection"]["elapsedMs"] for i in r["ok"]) / 1000
        return wall, sum(len(i["detection"]["faces"]) for i in r["ok"]), detecting

    def one_by_one(invoke):
        paths = fresh()
        t = time.perf_counter()
        found = [SESSIONS.call(invoke, "face_detect_image", {"path": p})["ok"] for p in paths]
        detecting = sum(f["elapsedMs"] for f in found) / 1000
        return time.perf_counter() - t, sum(len(f["faces"]) for f in found), detecting

    runs = [("one by one (serial loop)", lambda: one_by_one(INVOKE)), ("face_detect_batch", lambda: batch(INVOKE))]
    if opts.baseline:
        runs.insert(0, ("baseline face_detect_batch", lambda: batch(opts.baseline)))
    walls = {n: [] for n, _ in runs}
    outside = {n: [] for n, _ in runs}  # wall time not spent detecting: reading, decoding, what is not overlapped
    faces = {}
    loads = []
    for r in range(opts.runs):
        # The order turns each round, so a load that rises or falls through a round favours no one.
        for name, run in runs[r % len(runs):] + runs[:r % len(runs)]:
            wall, found, detecting = run()
            walls[name].append(wall)
            outside[name].append(wall - detecting)
            faces[name] = found
            loads.append(open("/proc/loadavg").read().split()[0])
    print(f"detection batch: {len(photos)} photos, {mp:.1f} MP ({mp / len(photos):.1f} MP each), {opts.runs} rounds,"
          f" load average at each run {' '.join(loads)}")
    first = runs[0][0]
    for name, _ in runs:
        w = walls[name]
        # Paired: each round's time against the first row's in the same round.
        ratio = statistics.median(a / b for a, b in zip(w, walls[first]))
        print(f"  {name:28} best {min(w):6.2f} s  median {statistics.median(w):6.2f} s"
              f"  ({statistics.median(w) / mp:.3f} s/MP)  x{ratio:.2f} of {first} (median of rounds)  faces {faces[name]}")
        print(f"  {'':28} rounds " + " ".join(f"{x:.2f}" for x in w))
        print(f"  {'':28} outside detection: median {statistics.median(outside[name]):.2f} s, rounds "
              + " ".join(f"{x:.2f}" for x in outside[name]))


def rendering(tmp):
    scene, truth = face_scene(300, seed=4, min_side=4000)
    src = tmp / "big.png"
    scene.save(src)
    faces, _, _ = ours(src, False)
    boxes = [tuple(round(v) for v in f[:4]) for f in faces] or [tuple(round(v) for v in truth)]
    regions = [{"x": x, "y": y, "width": w, "height": h} for x, y, w, h in boxes]
    request = {"input": str(src), "output": str(tmp / "ours.png"), "format": "png", "overwrite": True,
               "globalStyle": {"shape": "rect", "paddingRatio": 0}, "regions": regions}
    ours_best, _ = timed([str(INVOKE), "face_mosaic_images", json.dumps({"requests": [request]})], opts.runs)
    magick = ["/usr/bin/convert", str(src)]
    for x, y, w, h in boxes:
        cell = max(4, round(0.121 * min(w, h)))
        magick += ["-region", f"{w}x{h}+{x}+{y}", "-scale", f"{100 / cell:.4f}%", "-scale", f"{100 * cell:.0f}%"]
    magick += ["+region", str(tmp / "magick.png")]
    magick_best, _ = timed(magick, opts.runs)
    print(f"\nmosaic of {len(boxes)} face(s) on a {scene.width}x{scene.height} photo, decode + render + PNG:"
          f" ours {ours_best:.2f} s, ImageMagick -region -scale {magick_best:.2f} s, ratio {ours_best / magick_best:.2f}")


with tempfile.TemporaryDirectory() as d:
    if opts.batch:
        detect_batch(pathlib.Path(d))
    elif opts.set:
        pasted_set(pathlib.Path(d))
    else:
        detection(pathlib.Path(d))
        rendering(pathlib.Path(d))
    SESSIONS.close()
