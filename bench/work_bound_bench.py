"""The bound on concurrent image work: a --session of 300 independent compress_image lines over
30 photos of 12 MP, against compress_images of the same 300 requests (its own worker cap).
Reports wall time and the peak resident memory of each run; the session's peak is what the bound
holds down (unbounded, every line decoded at once).

    /usr/bin/python3 bench/work_bound_bench.py [--lines 300] [--photos 30]
"""
import argparse
import json
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from photos import make_photos  # noqa: E402

args = argparse.ArgumentParser()
args.add_argument("--lines", type=int, default=300)
args.add_argument("--photos", type=int, default=30)
opts = args.parse_args()

work = pathlib.Path(tempfile.mkdtemp(prefix="velmora-bound-bench-"))
print(f"generating {opts.photos} photos of 12 MP in {work}", file=sys.stderr)
photos = make_photos(work / "in", {f"p{i:02d}": (4000, 3000) for i in range(opts.photos)})
requests = [{"input": str(photos[n % len(photos)]), "output": str(work / "out" / f"o{n}.jpg"), "format": "jpeg"}
            for n in range(opts.lines)]


def clear_out():
    out = work / "out"
    if out.exists():
        for f in out.iterdir():
            f.unlink()


# Each run in its own python child, so RUSAGE_CHILDREN there holds that run's peak alone.
results = {}
for name in ("session", "batch"):
    clear_out()
    script = f"""
import json, resource, subprocess, sys, time
requests = json.loads(sys.stdin.read())
t = time.perf_counter()
if {name!r} == "session":
    lines = "\\n".join(json.dumps({{"id": n, "cmd": "compress_image", "args": {{"request": r}}}})
                      for n, r in enumerate(requests)) + "\\n"
    out = subprocess.run([{str(INVOKE)!r}, "--session"], input=lines, capture_output=True, text=True).stdout
    ok = sum(1 for l in out.splitlines() if '"ok"' in l)
else:
    out = subprocess.run([{str(INVOKE)!r}, "compress_images", json.dumps({{"requests": requests}})],
                         capture_output=True, text=True).stdout
    ok = sum(1 for i in json.loads(out.splitlines()[-1])["ok"] if not i["error"])
print(json.dumps({{"seconds": time.perf_counter() - t, "ok": ok,
                  "peak_mib": resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024}}))
"""
    p = subprocess.run(["/usr/bin/python3", "-c", script], input=json.dumps(requests), capture_output=True, text=True)
    results[name] = json.loads(p.stdout)
    r = results[name]
    print(f"{name:8s} {r['ok']}/{opts.lines} ok  {r['seconds']:.2f} s  peak {r['peak_mib']:.0f} MiB")

s, b = results["session"], results["batch"]
print(f"session/batch: time {s['seconds'] / b['seconds']:.2f}x, peak memory {s['peak_mib'] / b['peak_mib']:.2f}x")
