#!/usr/bin/env python3
"""One device mockup against ImageMagick doing the same composition: a 1179 x 2556 screenshot in
the built-in phone frame (iPhone 16, drawn by tools/device-frames/generate.py) at 80 % of a
1920 x 1440 canvas, on a two-colour gradient, with a blurred drop shadow, written as PNG. Ours is
one `mockup_export` with the frame already in the cache (no network); ImageMagick resizes the
screenshot into the screen, masks it, lays the frame over it, blurs a shadow from the frame's
alpha and composes everything on `gradient:`. Reports our whole-process time divided by the
peer's, pair by pair, and both output sizes.

usage: bench/mockup_bench.py [--runs 5] [--no-install]
"""
import argparse
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from peers import ensure, timed  # noqa: E402

args = argparse.ArgumentParser()
args.add_argument("--runs", type=int, default=5)
args.add_argument("--no-install", action="store_true")
opts = args.parse_args()
ensure({"/usr/bin/convert": "imagemagick"}, install=not opts.no_install)

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-mockup-bench-"))
frames = work / "device-frames"
subprocess.run(["/usr/bin/python3", str(ROOT / "tools/device-frames/generate.py"), str(frames),
                "--snapshot", str(work / "snapshot.json")], check=True, stderr=subprocess.DEVNULL)
data = work / "data" / "app.velmora.desktop" / "device-frames"
data.mkdir(parents=True)
shutil.copytree(frames / "assets", data / "assets")
manifest = json.loads((work / "snapshot.json").read_text())
manifest["assetsBaseUrl"] = "http://127.0.0.1:9/device-frames/assets"
(data / "manifest.json").write_text(json.dumps(manifest))
device = next(d for d in manifest["devices"] if d["id"] == "apple-iphone-16")
variant = device["variants"][0]
frame_file = data / "assets" / variant["frame"]["file"]
mask_file = data / "assets" / variant["mask"]["file"]

shot = work / "shot.png"
subprocess.run(["/usr/bin/python3", "-c", """import sys
from PIL import Image, ImageDraw
im = Image.new("RGB", (1179, 2556), (245, 246, 250)); d = ImageDraw.Draw(im)
for i in range(12): d.rounded_rectangle((60, 200 + i * 190, 1119, 360 + i * 190), 30, fill=(40 + i * 15, 120, 220 - i * 10))
im.save(sys.argv[1])""", str(shot)], check=True)

env = {"XDG_DATA_HOME": str(work / "data"), "XDG_CACHE_HOME": str(work / "cache"), "XDG_CONFIG_HOME": str(work / "config"),
       "VELMORA_MOCKUPS_URL": "http://127.0.0.1:9", "PATH": "/usr/bin:/bin"}
request = {"input": str(shot), "output": str(work / "ours.png"), "overwrite": True, "format": "png",
           "config": {"device": {"kind": "raster", "deviceId": device["id"], "variantId": variant["id"]},
                      "background": {"mode": "gradient", "gradientFrom": "#F443A5", "gradientTo": "#240B6B"}}}
ours = ["env", *[f"{k}={v}" for k, v in env.items()], str(INVOKE), "mockup_export", json.dumps({"request": request})]

# The same placement as ours: 0.8 of the fit, centred.
fw, fh = variant["frameSize"]["width"], variant["frameSize"]["height"]
s = variant["screen"]
k = 0.8 * min(1920 / fw, 1440 / fh)
dw, dh = round(fw * k), round(fh * k)
x, y = round(960 - dw / 2), round(720 - dh / 2)
blur = 0.045 * max(dw, dh)
peer = ["/usr/bin/convert", "-size", "1920x1440", "gradient:#F443A5-#240B6B", "-rotate", "0",
        "(", "-size", f"{fw}x{fh}", "xc:none", "(", str(shot), "-resize", f"{s['width']}x{s['height']}!", ")",
        "-geometry", f"+{s['x']}+{s['y']}", "-composite", "(", str(mask_file), "-alpha", "copy", ")",
        "-compose", "DstIn", "-composite", "-compose", "Over", str(frame_file), "-composite",
        "-resize", f"{dw}x{dh}!", "-write", "mpr:device", "+delete", ")",
        "(", "mpr:device", "-background", "black", "-shadow", f"26x{blur / 2:.1f}+0+{round(0.025 * max(dw, dh))}", ")",
        "-geometry", f"+{x - round(blur)}+{y - round(blur)}", "-composite",
        "mpr:device", "-geometry", f"+{x}+{y}", "-composite", str(work / "peer.png")]

ours_best, ours_median = timed(ours, opts.runs)
peer_best, peer_median = timed(peer, opts.runs)
ours_size = (work / "ours.png").stat().st_size
peer_size = (work / "peer.png").stat().st_size
print(json.dumps({
    "ours_median_s": round(ours_median, 3), "imagemagick_median_s": round(peer_median, 3),
    "time_ratio": round(ours_median / peer_median, 3), "size_ratio": round(ours_size / peer_size, 3),
}, indent=2))
shutil.rmtree(work, ignore_errors=True)
