"""The rename commands through velmora-invoke: argument errors, and a rename undone in one session."""
import json
import os
import subprocess

import pytest


def session_answers(invoke, commands):
    """Asynchronous commands of a session run at once: each is sent after the previous answer."""
    p = invoke.session()
    answers = []
    for i, (command, args) in enumerate(commands):
        p.stdin.write(json.dumps({"id": i, "cmd": command, "args": args}) + "\n")
        p.stdin.flush()
        while True:
            msg = json.loads(p.stdout.readline())
            if msg.get("id") == i:
                answers.append(msg)
                break
    p.stdin.close()
    p.wait(timeout=60)
    return answers


def test_names_that_are_not_utf8_are_marked_or_left_out(invoke, tmp_path):
    (tmp_path / "ok.jpg").write_bytes(b"A")
    for raw in (b"bad\xff.jpg", b"bad\xfe.jpg"):  # both would show as "bad\ufffd.jpg"
        with open(os.path.join(os.fsencode(tmp_path), raw), "wb") as f:
            f.write(b"B")
    scan, listing = session_answers(invoke, [
        ("rename_scan_paths", {"paths": [str(tmp_path)], "recursive": False}),
        ("rename_list_dir_entries", {"dirs": [str(tmp_path)]}),
    ])
    assert [(f["name"], f.get("error")) for f in scan["ok"]] == [
        ("bad\ufffd.jpg", "file name is not valid UTF-8"), ("bad\ufffd.jpg", "file name is not valid UTF-8"),
        ("ok.jpg", None)]
    # A target is always valid UTF-8: such a name can never collide with one.
    assert listing["ok"] == {str(tmp_path): ["ok.jpg"]}


def test_argument_errors(invoke):
    cases = [
        ("rename_scan_paths", {"paths": []}, "command rename_scan_paths missing required key recursive"),
        ("rename_execute", {"request": {"mode": "inplace", "entries": []}},
         "invalid args `request` for command `rename_execute`: missing field `conflictPolicy`"),
        ("rename_execute", {"request": {"mode": "move", "entries": [], "conflictPolicy": "skip"}},
         "invalid args `request` for command `rename_execute`: unknown variant `move`, expected `inplace` or `copy`"),
        ("rename_undo", {}, "no rename history to undo"),
    ]
    for command, args, text in cases:
        status, lines, _ = invoke.run(command, json.dumps(args))
        assert (status, lines[-1]) == (1, {"error": text}), command


def test_scan_rename_and_undo_in_one_session(invoke, tmp_path):
    folder = tmp_path / "photos"  # beside the data folder, which now holds the batches' journal pointers
    folder.mkdir()
    (folder / "a.jpg").write_bytes(b"A")
    (folder / "b.jpg").write_bytes(b"B")
    (folder / "keep.txt").write_bytes(b"T")
    a, b = str(folder / "a.jpg"), str(folder / "b.jpg")
    scan, listing, swap, undo = session_answers(invoke, [
        ("rename_scan_paths", {"paths": [str(folder)], "recursive": False}),
        ("rename_list_dir_entries", {"dirs": [str(folder)]}),
        ("rename_execute", {"request": {"mode": "inplace", "conflictPolicy": "abort",
                                        "entries": [{"source": a, "target": b}, {"source": b, "target": a}]}}),
        ("rename_undo", {}),
    ])
    assert [f["name"] for f in scan["ok"]] == ["a.jpg", "b.jpg"]
    assert list(scan["ok"][0]) == ["path", "name", "directory", "parentFolder", "sizeBytes", "width", "height",
                                   "createdMs", "modifiedMs", "takenDate", "cameraModel"]
    assert sorted(listing["ok"][str(folder)]) == ["a.jpg", "b.jpg", "keep.txt"]
    assert swap["ok"]["applied"] == [{"source": a, "target": b}, {"source": b, "target": a}]
    assert swap["ok"]["undoCount"] == 1 and swap["ok"]["batchId"].startswith("rename-")
    assert undo["ok"]["remainingUndoCount"] == 0 and len(undo["ok"]["restored"]) == 2
    assert sorted(p.name for p in folder.iterdir()) == ["a.jpg", "b.jpg", "keep.txt"]
    assert (folder / "a.jpg").read_bytes() == b"A"


COUNT = 300


def entries_between(folder, old, new):
    return [{"source": str(folder / f"{old}{i}.jpg"), "target": str(folder / f"{new}{i}.jpg")} for i in range(COUNT)]


@pytest.mark.parametrize("kill, undo, names", [
    ("staged:1", False, "a"),         # execute killed before any file took its new name: all go back
    ("finalized:120", False, "b"),    # execute killed part way through: the rest go on to theirs
    ("staged:2", True, "b"),          # undo killed before any file went back: the batch stands
    (f"finalized:{COUNT + 120}", True, "a"),  # undo killed part way through: the undo is finished
])
def test_a_batch_killed_midway_is_put_right_by_the_next_command(invoke, tmp_path, kill, undo, names):
    folder = tmp_path / "photos"
    folder.mkdir()
    for i in range(COUNT):
        (folder / f"a{i}.jpg").write_bytes(b"content %d" % i)
    commands = [("rename_execute", {"request": {"mode": "inplace", "conflictPolicy": "abort",
                                                "entries": entries_between(folder, "a", "b")}})]
    if undo:
        commands.append(("rename_undo", {}))
    killed = subprocess.Popen([invoke.binary, "--session"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True, env={**invoke.env, "VELMORA_INVOKE_RENAME_KILL": kill})
    for i, (command, args) in enumerate(commands):  # each after the previous answer
        killed.stdin.write(json.dumps({"id": i, "cmd": command, "args": args}) + "\n")
        killed.stdin.flush()
        line = killed.stdout.readline()
        if not line:
            break
        assert "ok" in json.loads(line), line
    assert killed.wait(timeout=60) == -9
    left = sorted(os.listdir(folder))
    assert any(n.startswith(".velmora-rename-") and n.endswith(".tmp") for n in left), left
    assert len(os.listdir(tmp_path / "data" / "app.velmora.desktop" / "rename-journals")) == 1

    status, out, _ = invoke.run("rename_list_dir_entries", json.dumps({"dirs": [str(folder)]}))
    assert sorted(out[-1]["ok"][str(folder)]) == sorted(f"{names}{i}.jpg" for i in range(COUNT))
    assert sorted(os.listdir(folder)) == sorted(f"{names}{i}.jpg" for i in range(COUNT)), "no hidden file left"
    for i in range(COUNT):
        assert (folder / f"{names}{i}.jpg").read_bytes() == b"content %d" % i
    assert os.listdir(tmp_path / "data" / "app.velmora.desktop" / "rename-journals") == []

