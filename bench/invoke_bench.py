#!/usr/bin/env python3
"""Start-up of velmora-invoke for one trivial command, and the dispatcher's round trip in session
mode. Start-up is reported against a bare process start (/bin/true) as the floor a runner can reach.

usage: bench/invoke_bench.py [path/to/velmora-invoke] [runs]
"""
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
binary = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build" / "bin" / "velmora-invoke")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 30

home = tempfile.mkdtemp(prefix="velmora-bench-")
env = dict(os.environ, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache")


def timed(argv):
    samples = []
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(argv, stdout=subprocess.DEVNULL, env=env, check=False)
        samples.append((time.perf_counter() - t) * 1000)
    return statistics.median(samples)


ours = timed([binary, "app_info"])
floor = timed(["/bin/true"])
print(f"start-up, app_info: {ours:.2f} ms median; bare process {floor:.2f} ms; ratio {ours / floor:.2f}x")

calls = 2000
lines = "".join(json.dumps({"id": i, "cmd": "app_info"}) + "\n" for i in range(calls))
t = time.perf_counter()
p = subprocess.run([binary, "--session"], input=lines, capture_output=True, text=True, env=env)
elapsed = time.perf_counter() - t
assert p.stdout.count("\n") == calls, p.stderr
print(f"session round trip: {calls} calls in {elapsed * 1000:.1f} ms, {elapsed / calls * 1e6:.1f} us per call (start-up included)")
