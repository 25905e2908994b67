"""The peer programs the benchmarks time us against. They are not part of the build: a missing
one is installed here with apt-get (its package named beside it), unless the caller skips them.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time


def have(tool):
    return shutil.which(tool) is not None or os.path.exists(tool)


def ensure(peers, install=True):
    """`peers` maps a program to its Debian package; installs the missing ones when allowed."""
    missing = sorted({pkg for tool, pkg in peers.items() if not have(tool)})
    if missing and install:
        print(f"installing the peers: {' '.join(missing)}", file=sys.stderr)
        apt = ["apt-get", "install", "-y", "--no-install-recommends", "-o", "DPkg::Lock::Timeout=300", *missing]
        if os.geteuid() != 0:
            apt.insert(0, "sudo")
        subprocess.run(apt, check=True, stdout=subprocess.DEVNULL)


def timed(argv, runs, before=None):
    """Runs the program `runs` times (calling `before` ahead of each run, outside the timing);
    answers the fastest and the median wall time in seconds."""
    samples = []
    for _ in range(runs):
        if before:
            before()
        t = time.perf_counter()
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        samples.append(time.perf_counter() - t)
    return min(samples), statistics.median(samples)
