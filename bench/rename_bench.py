#!/usr/bin/env python3
"""Batch rename at 2,000 / 20,000 / 200,000 files in one folder: one rename_execute (plan: the folder
listing and the conflict keys; then staging and the final no-replace renames) and its rename_undo,
in one velmora-invoke session, timed per command from the session's answers. The peer is the least a
user's own script does for the same plan: os.rename of every file to a temporary name and then to
its target (the two passes a swap-safe rename needs), and back. Reports seconds, microseconds per
file (flat when the work scales linearly) and ours divided by the peer.

usage: bench/rename_bench.py [--sizes 2000,20000,200000]
"""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
INVOKE = ROOT / "build" / "bin" / "velmora-invoke"

args = argparse.ArgumentParser()
args.add_argument("--sizes", default="2000,20000,200000")
opts = args.parse_args()


def make_folder(root, n):
    folder = root / f"n{n}"
    folder.mkdir()
    for i in range(n):
        (folder / f"IMG_{i:06d}.jpg").write_bytes(b"x")
    return folder


def ours(folder, n):
    entries = [{"source": str(folder / f"IMG_{i:06d}.jpg"), "target": str(folder / f"photo_{i:06d}.jpg")} for i in range(n)]
    p = subprocess.Popen([str(INVOKE), "--session"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    times = []
    for i, (cmd, a) in enumerate([("rename_execute", {"request": {"mode": "inplace", "conflictPolicy": "abort", "entries": entries}}),
                                  ("rename_undo", {})]):
        line = json.dumps({"id": i, "cmd": cmd, "args": a}) + "\n"
        start = time.perf_counter()
        p.stdin.write(line)
        p.stdin.flush()
        answer = json.loads(p.stdout.readline())
        times.append(time.perf_counter() - start)
        assert "ok" in answer, answer
    p.stdin.close()
    p.wait()
    assert len(answer["ok"]["restored"]) == n
    return times


def peer(folder, n):
    src = [str(folder / f"IMG_{i:06d}.jpg") for i in range(n)]
    dst = [str(folder / f"photo_{i:06d}.jpg") for i in range(n)]
    tmp = [str(folder / f".tmp-{i}") for i in range(n)]

    def move(a, b):
        start = time.perf_counter()
        for x, t in zip(a, tmp):
            os.rename(x, t)
        for t, y in zip(tmp, b):
            os.rename(t, y)
        return time.perf_counter() - start

    return [move(src, dst), move(dst, src)]


root = pathlib.Path(tempfile.mkdtemp(prefix="velmora-rename-bench-"))
try:
    print(f"{'files':>8} {'execute s':>10} {'us/file':>8} {'undo s':>8} {'us/file':>8} {'peer s':>8} {'exec/peer':>9} {'undo/peer':>9}")
    for n in [int(s) for s in opts.sizes.split(",")]:
        folder = make_folder(root, n)
        peer_exec, peer_undo = peer(folder, n)
        execute, undo = ours(folder, n)
        print(f"{n:>8} {execute:>10.3f} {execute / n * 1e6:>8.1f} {undo:>8.3f} {undo / n * 1e6:>8.1f} "
              f"{peer_exec:>8.3f} {execute / peer_exec:>9.2f} {undo / peer_undo:>9.2f}", flush=True)
        shutil.rmtree(folder)
finally:
    shutil.rmtree(root, ignore_errors=True)
