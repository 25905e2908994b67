"""velmora-invoke's protocol: single-shot and session mode, events, usage errors, cancel."""
import json
import re
import subprocess
import threading
import time
from pathlib import Path


def test_single_shot_answers_and_exit_statuses(invoke):
    status, lines, _ = invoke.run("app_info")
    assert status == 0
    assert list(lines[-1]["ok"].keys())[:4] == ["name", "version", "os", "arch"]
    assert lines[-1]["ok"]["os"] == "linux"

    status, lines, _ = invoke.run("file_meta", "{}")
    assert (status, lines) == (1, [{"error": "command file_meta missing required key path"}])

    status, lines, _ = invoke.run("no_such_command")
    assert (status, lines) == (1, [{"error": "Command no_such_command not found"}])


def test_usage_errors_never_crash(invoke):
    for argv in (["app_info", "{not json"], ["app_info", "[1,2]"], ["app_info", "{}", "extra"], []):
        status, lines, err = invoke.run(*argv)
        assert status == 2, argv
        assert lines == [], argv
        assert err.strip(), argv


def test_events_come_before_the_answer(invoke):
    requests = [{"input": f"/x/{i}.png", "sleepMs": 5} for i in range(4)]
    status, lines, _ = invoke.run("test_batch", json.dumps({"requests": requests, "workers": 2}))
    assert status == 0
    events = [l for l in lines if "event" in l]
    assert len(events) == 4
    assert all(e["event"] == "velmora://test-progress" for e in events)
    assert sorted(e["payload"]["index"] for e in events) == [0, 1, 2, 3]
    assert "ok" in lines[-1]
    assert [item["index"] for item in lines[-1]["ok"]] == [0, 1, 2, 3]
    assert list(lines[-1]["ok"][0].keys()) == ["index", "input", "outcome", "error", "cancelled"]


def read_until(proc, predicate, timeout=30):
    """Reads stdout lines until one satisfies predicate; returns all lines read."""
    seen = []
    deadline = time.time() + timeout
    while time.time() < deadline:
        line = proc.stdout.readline()
        if not line:
            break
        seen.append(json.loads(line))
        if predicate(seen[-1]):
            return seen
    raise AssertionError(f"no matching line; saw {seen}")


def test_session_goes_on_after_a_malformed_line(invoke):
    proc = invoke.session()
    script = "\n".join([
        json.dumps({"id": 1, "cmd": "app_info"}),
        "{this is not json",
        json.dumps({"id": 2, "cmd": "file_meta", "args": {"path": 5}}),
        json.dumps({"id": 3}),
        json.dumps({"id": 4, "cmd": "test_panic"}),
        json.dumps({"id": 5, "cmd": "app_info", "args": {}}),
    ]) + "\n"
    out, err = proc.communicate(script, timeout=60)
    lines = [json.loads(l) for l in out.splitlines()]
    by_id = {l["id"]: l for l in lines if l.get("id") is not None}
    assert by_id[1]["ok"]["name"] == "Velmora"
    assert by_id[2]["error"].startswith("invalid args `path` for command `file_meta`")
    assert by_id[3]["error"].startswith("invalid session line")
    assert by_id[4]["error"].endswith('panicked with message "boom \\"quoted\\""')
    assert "ok" in by_id[5], "commands after a bad line and a panic still run"
    malformed = [l for l in lines if l.get("id") is None]
    assert len(malformed) == 1 and malformed[0]["error"].startswith("invalid session line: not JSON")
    assert proc.returncode == 2


def test_deep_nesting_is_refused_and_the_session_goes_on(invoke):
    deep = "[" * 200_000 + "]" * 200_000
    proc = invoke.session()
    script = "\n".join([
        '{"id": 1, "cmd": "app_info", "args": {"x": ' + deep + '}}',
        json.dumps({"id": 2, "cmd": "app_info", "args": {"x": json.loads("[" * 100 + "]" * 100)}}),
    ]) + "\n"
    out, _ = proc.communicate(script, timeout=60)
    lines = [json.loads(l) for l in out.splitlines()]
    assert lines[0] == {"id": None, "error": "invalid session line: not JSON: nesting deeper than 512 levels"}
    assert "ok" in lines[1] and lines[1]["id"] == 2
    assert proc.returncode == 2

    status, lines, err = invoke.run("app_info", '{"x": ' + "[" * 50_000 + "]" * 50_000 + "}")
    assert status == 2 and "nesting deeper than 512 levels" in err


def test_cancel_while_a_batch_runs_in_a_session(invoke):
    proc = invoke.session()
    requests = [{"input": f"/x/{i}.png", "sleepMs": 150} for i in range(10)]
    proc.stdin.write(json.dumps({"id": "batch", "cmd": "test_batch", "args": {"requests": requests, "workers": 1}}) + "\n")
    proc.stdin.flush()
    read_until(proc, lambda l: l.get("event") == "velmora://test-progress")
    proc.stdin.write(json.dumps({"id": "cancel", "cmd": "cancel_compress"}) + "\n")
    proc.stdin.close()
    rest = [json.loads(l) for l in proc.stdout.read().splitlines()]
    proc.wait(timeout=30)
    answers = {l["id"]: l for l in rest if "id" in l}
    assert answers["cancel"] == {"id": "cancel", "ok": True}
    items = answers["batch"]["ok"]
    assert [i["index"] for i in items] == list(range(10))
    assert not items[0]["cancelled"]
    assert all(i["cancelled"] and i["outcome"] is None and i["error"] is None for i in items[-5:])
    # the cancel is answered at once, long before the batch ends
    assert rest.index(answers["cancel"]) < rest.index(answers["batch"])
    assert proc.returncode == 0


def test_start_up_trims_the_thumbnail_cache(invoke, env):
    import os
    import pathlib
    thumbs = pathlib.Path(env["XDG_CACHE_HOME"]) / "app.velmora.desktop" / "thumbnails"
    thumbs.mkdir(parents=True)
    for i in range(650):
        f = thumbs / f"{i:024x}.jpg"
        f.write_bytes(b"x")
        os.utime(f, (1_000_000 + i, 1_000_000 + i))
    proc = invoke.session()
    deadline = time.time() + 20
    while time.time() < deadline and len(list(thumbs.iterdir())) > 600:
        time.sleep(0.05)
    proc.communicate("", timeout=30)
    left = sorted(p.name for p in thumbs.iterdir())
    assert len(left) == 600
    assert f"{49:024x}.jpg" not in left and f"{50:024x}.jpg" in left


def test_list_and_describe_come_from_the_command_table(invoke):
    def text(*argv):
        p = subprocess.run([invoke.binary, *argv], capture_output=True, text=True, env=invoke.env, timeout=60)
        return p.returncode, p.stdout, p.stderr

    status, out, _ = text("--list")
    assert status == 0
    rows = {line.split()[0]: line.split()[1:] for line in out.splitlines()}
    assert len(rows) == 106
    assert rows["compress_images"] == ["async"]
    assert rows["list_models"] == ["sync"]
    assert rows["remove_bg_images"] == ["async"]
    assert rows["white_bg_images"] == ["async"]
    assert rows["face_mosaic_copy"] == ["async"]
    assert not [name for name, row in rows.items() if "(not" in row]  # every tool is in this build

    status, out, _ = text("--describe", "get_thumbnail")
    assert status == 0
    assert json.loads(out) == {"command": "get_thumbnail", "mode": "async", "available": True,
                               "args": {"path": "path", "maxEdge?": "u32"}}
    status, _, err = text("--describe", "no_such_command")
    assert status == 2 and "no command named no_such_command" in err
    assert text("--describe")[0] == 2


def test_committed_command_types_are_what_the_build_generates(invoke):
    p = subprocess.run([invoke.binary, "--typescript"], capture_output=True, text=True, env=invoke.env, timeout=60)
    assert p.returncode == 0, p.stderr
    committed = Path(__file__).resolve().parents[2] / "ui" / "src" / "commands" / "generated.ts"
    assert committed.read_text() == p.stdout, (
        "ui/src/commands/generated.ts is stale: build/bin/velmora-invoke --typescript > ui/src/commands/generated.ts")
    assert "  rename_execute: {\n    batchId: string;\n" in p.stdout
    # Every command answers a declared record, down to a bare flag or null: none is left untyped.
    args, answers = p.stdout.split("export interface CommandAnswers {\n", 1)
    names = lambda text: set(re.findall(r"^  (\w+): ", text, re.M))
    assert names(args) == names(answers)
    for line in ("  app_info: {\n", "  copy_image: null;\n", "  get_thumbnail: string;\n", "  cancel_compress: boolean;\n",
                 "  split_images: {\n", "  list_models: {\n", "  mockup_copy: null;\n", "  gif_probe: {\n",
                 "  cancel_gif: boolean;\n", "  gif_clear_preview: null;\n", "  list_system_fonts: {\n"):
        assert line in answers, line
