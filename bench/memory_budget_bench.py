"""Peak resident memory of one --session under a memory budget, for loads sent at once:
compress_image lines over 12 MP photos, stitch_images of a large canvas from four photos,
mockup_export of a photo at the largest canvas, and resize_images lines enlarging a 12 MP photo
to 150 %. Each load runs with VELMORA_IMAGE_MEMORY_MB set
and without it (the default budget, half the memory available), and the peak is set against
the budget plus 500 MB. All lines answer before a run counts.

    /usr/bin/python3 bench/memory_budget_bench.py [--budget-mb 2000] [--compress 200] [--stitches 20]
        [--stitch-size 8000x6000] [--mockups 40] [--resizes 65] [--loads compress,stitch,mockup,resize]
        [--no-unbounded]

The defaults are the full loads; on a shared machine scale them down (the unbounded runs of the
full loads need several GB).
"""
import argparse
import json
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from photos import make_photos  # noqa: E402

args = argparse.ArgumentParser()
args.add_argument("--budget-mb", type=int, default=2000)
args.add_argument("--compress", type=int, default=200)
args.add_argument("--stitches", type=int, default=20)
args.add_argument("--stitch-size", default="8000x6000")
args.add_argument("--mockups", type=int, default=40)
args.add_argument("--resizes", type=int, default=65)
args.add_argument("--photos", type=int, default=8)
args.add_argument("--loads", default="compress,stitch,mockup,resize")
args.add_argument("--no-unbounded", action="store_true", help="only the runs under --budget-mb")
args.add_argument("--env", action="append", default=[], help="NAME=VALUE for the runs (e.g. MALLOC_ARENA_MAX=2)")
opts = args.parse_args()

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-memory-bench-"))
print(f"generating {opts.photos} photos of 12 MP in {work}", file=sys.stderr)
photos = make_photos(work / "in", {f"p{i:02d}": (4000, 3000) for i in range(opts.photos)})
sw, sh = (int(v) for v in opts.stitch_size.split("x"))


def lines_of(load):
    out = work / "out"
    if load == "compress":
        return [{"cmd": "compress_image", "args": {"request": {
            "input": str(photos[n % len(photos)]), "output": str(out / f"c{n}.jpg"), "format": "jpeg"}}}
            for n in range(opts.compress)]
    if load == "stitch":
        cells = [(x, y) for y in (0, sh // 2) for x in (0, sw // 2)]
        return [{"cmd": "stitch_images", "args": {"request": {
            "output": str(out / f"s{n}.jpg"), "canvasWidth": sw, "canvasHeight": sh, "format": "jpeg", "quality": 90,
            "slots": [{"input": str(photos[(n + i) % len(photos)]), "x": x, "y": y, "width": sw // 2,
                       "height": sh // 2, "fit": "cover"} for i, (x, y) in enumerate(cells)]}}}
            for n in range(opts.stitches)]
    if load == "resize":
        return [{"cmd": "resize_images", "args": {"requests": [{
            "input": str(photos[n % len(photos)]), "output": str(out / f"r{n}.jpg"), "format": "jpeg",
            "mode": {"kind": "scale", "percent": 150}}]}}
            for n in range(opts.resizes)]
    return [{"cmd": "mockup_export", "args": {"request": {
        "input": str(photos[n % len(photos)]), "output": str(out / f"m{n}.png"), "format": "png",
        "config": {"device": {"kind": "procedural", "shell": "card-plain"}, "exportScale": 2, "canvasPreset": "1:1",
                   "background": {"mode": "gradient", "gradientFrom": "#F443A5", "gradientTo": "#240B6B"}}}}}
        for n in range(opts.mockups)]


# Each run in its own python child, so RUSAGE_CHILDREN there holds that run's peak alone.
RUNNER = """
import json, resource, subprocess, sys, time
lines = sys.stdin.read()
t = time.perf_counter()
out = subprocess.run([sys.argv[1], "--session"], input=lines, capture_output=True, text=True).stdout
# Events (a batch's progress) come on the same stream: only the commands' answers count.
answers = [a for a in (json.loads(l) for l in out.splitlines() if l.strip()) if "ok" in a or "error" in a]
print(json.dumps({"seconds": time.perf_counter() - t, "answers": len(answers),
                  "ok": sum(1 for a in answers if "ok" in a),
                  "errors": [a["error"] for a in answers if "error" in a][:2],
                  "peak_mib": resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024}))
"""


def run(load, budget_mb):
    out = work / "out"
    out.mkdir(exist_ok=True)
    for f in out.iterdir():
        f.unlink()
    env = dict(os.environ, XDG_CACHE_HOME=str(work / "cache"), XDG_CONFIG_HOME=str(work / "config"),
               XDG_DATA_HOME=str(work / "data"))
    env.pop("VELMORA_IMAGE_MEMORY_MB", None)
    if budget_mb:
        env["VELMORA_IMAGE_MEMORY_MB"] = str(budget_mb)
    for kv in opts.env:
        name, _, value = kv.partition("=")
        env[name] = value
    lines = [dict(line, id=n) for n, line in enumerate(lines_of(load))]
    text = "\n".join(json.dumps(line) for line in lines) + "\n"
    p = subprocess.run(["/usr/bin/python3", "-c", RUNNER, str(INVOKE)], input=text, capture_output=True, text=True,
                       env=env)
    r = json.loads(p.stdout)
    label = f"budget {budget_mb} MB" if budget_mb else "default budget"
    limit = f"  (budget + 500: {budget_mb + 500} MiB)" if budget_mb else ""
    print(f"{load:8s} {len(lines):4d} lines  {label:16s} {r['ok']}/{r['answers']} ok  {r['seconds']:6.1f} s  "
          f"peak {r['peak_mib']:6.0f} MiB{limit}", flush=True)
    if r["errors"]:
        print(f"         errors: {r['errors']}", flush=True)


for load in opts.loads.split(","):
    run(load, opts.budget_mb)
    if not opts.no_unbounded:
        run(load, 0)
