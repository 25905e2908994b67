#!/usr/bin/env python3
"""White-background composition at 2000 x 2000: one transparent 2000 x 2000 PNG (its own alpha
is the subject, so no model runs) exported on the "square2000" canvas as PNG, without and with the
flat-lay shadow, by velmora-invoke; against the same steps in numpy with Pillow (crop to the
subject, Lanczos resize, placement, the three-layer shadow on the 512 grid, blending, PNG) and a
vips place-on-canvas (resize, embed, flatten; no shadow). Then a preparation that misses the
cache against one that hits it, in one session. Times are wall medians in milliseconds; process
start-up is inside ours and vips's.

usage: bench/whitebg_bench.py [--runs 5] [--no-install]
"""
import argparse
import json
import math
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from peers import ensure, timed  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[1]
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
SIDE = 2000


def source(path):
    im = Image.new("RGBA", (SIDE, SIDE), (0, 0, 0, 0))
    yy, xx = np.mgrid[0:SIDE, 0:SIDE]
    blob = ((xx - 1000) / 700.0) ** 2 + ((yy - 1000) / 450.0) ** 2 <= 1
    px = np.zeros((SIDE, SIDE, 4), np.uint8)
    px[blob] = (180, 60, 40, 255)
    Image.fromarray(px, "RGBA").save(path)


def gaussian(sigma):
    r = min(max(math.ceil(3 * sigma), 1), 96)
    k = np.exp(-np.arange(-r, r + 1, dtype=np.float32) ** 2 / (2 * sigma * sigma))
    return k / k.sum()


def numpy_steps(path, out, shadow):
    rgba = np.asarray(Image.open(path).convert("RGBA"))
    ys, xs = np.nonzero(rgba[..., 3] >= 11)
    sub = rgba[ys.min():ys.max() + 1, xs.min():xs.max() + 1]
    sh, sw = sub.shape[:2]
    scale = min(0.76 * SIDE / sw, 0.76 * SIDE / sh)
    tw, th = max(round(sw * scale), 1), max(round(sh * scale), 1)
    x, y = (SIDE - tw) // 2, (SIDE - th) // 2
    placed = np.asarray(Image.fromarray(sub, "RGBA").resize((tw, th), Image.Resampling.LANCZOS)).astype(np.float32)
    layer = np.zeros((SIDE, SIDE, 4), np.float32)
    layer[y:y + th, x:x + tw] = placed
    a = layer[..., 3:4] / 255
    bg = np.full((SIDE, SIDE, 1), 255.0, np.float32)
    if shadow:
        g = 512
        mask = np.asarray(Image.fromarray(layer[..., 3].astype(np.uint8), "L").resize((g, g), Image.Resampling.BILINEAR))
        m = mask.astype(np.float32) / 255
        k = 1 / math.tan(math.radians(62))
        A, B = 0.85 * k + 0.45, 1.05 * 0.48 + 0.55
        t = np.ones((g, g), np.float32)
        for off, blur, op in ((0.005, 0.006, 0.28), (0.014, 0.022, 0.22), (0.028, 0.052, 0.14)):
            d = off * A * g
            shifted = np.roll(np.roll(m, round(-math.cos(math.radians(315)) * d), 0),
                              round(-math.sin(math.radians(315)) * d), 1)
            kern = gaussian(max(blur * B * g, 1))
            h = np.apply_along_axis(lambda r: np.convolve(r, kern, "same"), 1, shifted)
            v = np.apply_along_axis(lambda c: np.convolve(c, kern, "same"), 0, h)
            t *= 1 - np.clip(0.58 * op * v, 0, 0.85)
        s = np.asarray(Image.fromarray(1 - t, "F").resize((SIDE, SIDE), Image.Resampling.BILINEAR))[..., None]
        bg = bg * (1 - s)
    rgb = np.clip((1 - a) * bg + a * layer[..., :3], 0, 255) + 0.5
    Image.fromarray(rgb.astype(np.uint8), "RGB").save(out)


def median_ms(fn, runs):
    samples = []
    for _ in range(runs):
        t = time.perf_counter()
        fn()
        samples.append(time.perf_counter() - t)
    return statistics.median(samples) * 1000


def ours(tmp, src, shadow):
    request = {"input": str(src), "output": str(tmp / "ours.png"), "overwrite": True, "autoCutout": False,
               "canvasPreset": "square2000", "format": "png", "shadowMode": "flatLay" if shadow else "none"}
    return [str(INVOKE), "white_bg_images", json.dumps({"requests": [request]})]


def vips_chain(tmp, src):
    def run():
        cmds = [["vips", "resize", str(src), str(tmp / "r.v"), "0.76"],
                ["vips", "embed", str(tmp / "r.v"), str(tmp / "e.v"), "240", "240", str(SIDE), str(SIDE)],
                ["vips", "flatten", str(tmp / "e.v"), str(tmp / "vips.png"), "--background", "255 255 255"]]
        for c in cmds:
            subprocess.run(c, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return run


def prepare_hit_miss(tmp, src, runs):
    env = {"XDG_CACHE_HOME": str(tmp / "cache"), "XDG_DATA_HOME": str(tmp / "data"), "PATH": "/usr/bin:/bin"}
    miss, hit = [], []
    for _ in range(runs):
        p = subprocess.Popen([str(INVOKE), "--session"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                             env=env, bufsize=1)
        for i, sink in enumerate((miss, hit)):
            t = time.perf_counter()
            p.stdin.write(json.dumps({"id": i, "cmd": "white_bg_prepare",
                                      "args": {"request": {"input": str(src), "autoCutout": False}}}) + "\n")
            p.stdin.flush()
            answer = json.loads(p.stdout.readline())
            sink.append(time.perf_counter() - t)
            assert answer["ok"]["cached"] is (i == 1), answer
        p.stdin.close()
        p.wait(timeout=30)
    return statistics.median(miss) * 1000, statistics.median(hit) * 1000


def main():
    args = argparse.ArgumentParser()
    args.add_argument("--runs", type=int, default=5)
    args.add_argument("--no-install", action="store_true")
    opts = args.parse_args()
    ensure({"vips": "libvips-tools"}, install=not opts.no_install)
    with tempfile.TemporaryDirectory() as d:
        tmp = pathlib.Path(d)
        src = tmp / "product.png"
        source(src)
        for shadow in (False, True):
            label = "with shadow" if shadow else "no shadow"
            _, ours_s = timed(ours(tmp, src, shadow), opts.runs)
            np_ms = median_ms(lambda: numpy_steps(src, tmp / "np.png", shadow), opts.runs)
            print(f"compose 2000x2000 {label}: ours {ours_s * 1000:.0f} ms, numpy {np_ms:.0f} ms")
        vips_ms = median_ms(vips_chain(tmp, src), opts.runs)
        print(f"place on canvas, vips resize+embed+flatten: {vips_ms:.0f} ms")
        miss, hit = prepare_hit_miss(tmp, src, opts.runs)
        print(f"prepare 2000x2000: miss {miss:.1f} ms, hit {hit:.1f} ms")


if __name__ == "__main__":
    main()
