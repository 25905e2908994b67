"""Background removal and subject detection end to end through velmora-invoke, with generated
models (tests/fixtures/models/generate.py) installed into the models directory. The fixture
model's logits are the mean of the normalised channels: white gives alpha 235, black 31."""
import json
import pathlib

from PIL import Image

from fixture_models import install_fixture_model

MODEL_FILE = "birefnet-lite-fp16-opset19.onnx"


def install_model(env, name=MODEL_FILE):
    install_fixture_model(env, name, MODEL_FILE)


def square(path, size=(120, 80), box=(30, 20, 70, 60), mode="RGB"):
    im = Image.new(mode, size, (0, 0, 0))
    im.paste((255, 255, 255), box)
    im.save(path)
    return str(path)


def events(lines, name="velmora://remove-bg-progress"):
    return [l["payload"] for l in lines if l.get("event") == name]


def remove(invoke, requests):
    return invoke.run("remove_bg_images", json.dumps({"requests": requests}))


def test_batch_writes_transparent_pngs_and_reports_each_file(invoke, env, tmp_path):
    install_model(env)
    src = square(tmp_path / "a.jpg")
    (tmp_path / "out.png").write_bytes(b"taken")
    requests = [[src, str(tmp_path / "out.png")],  # the array form; the name is taken, so out-2.png
                {"input": src, "output": str(tmp_path / "./a.jpg")},
                {"input": str(tmp_path / "missing.png"), "output": str(tmp_path / "m.png"), "modelId": None}]
    status, lines, _ = remove(invoke, requests)
    assert status == 0
    items = lines[-1]["ok"]
    outcome = items[0]["outcome"]
    assert outcome["output"] == str(tmp_path / "out-2.png")
    assert (outcome["sourceFormat"], outcome["width"], outcome["height"], outcome["provider"]) == ("jpeg", 120, 80, "CPU")
    assert outcome["warnings"] == [] and outcome["bytesOut"] == (tmp_path / "out-2.png").stat().st_size
    out = Image.open(tmp_path / "out-2.png")
    assert out.mode == "RGBA"
    assert out.getpixel((50, 40))[3] == 235 and out.getpixel((2, 2))[3] == 31
    assert items[1] == {"index": 1, "input": src, "outcome": None, "error": "refusing to overwrite the source image",
                        "cancelled": False}
    assert items[2]["error"].startswith("cannot read ")
    phases = [(e["index"], e["phase"]) for e in events(lines)]
    assert phases == [(0, "running"), (0, "done"), (1, "running"), (1, "error"), (2, "running"), (2, "error")]
    assert all(set(e) == {"index", "input", "phase", "outcome", "error"} for e in events(lines))


def test_whole_batch_failures(invoke, env, tmp_path):
    src = square(tmp_path / "a.png")
    ok = {"input": src, "output": str(tmp_path / "o.png")}
    assert remove(invoke, [ok])[1] == [{"error": "AI model 'BiRefNet_lite' is not downloaded yet"}]
    install_model(env)
    status, lines, _ = remove(invoke, [ok, dict(ok, modelId="no-such-model")])
    assert lines == [{"error": "Unknown model id: no-such-model"}] and not (tmp_path / "o.png").exists()
    assert remove(invoke, [])[1] == [{"ok": []}]
    assert invoke.run("cancel_remove_bg")[1] == [{"ok": False}]
    install_model(env, "birefnet-output-512.onnx")
    item = remove(invoke, [ok])[1][-1]["ok"][0]
    assert item["error"] == "unexpected model output shape [1, 1, 512, 512] (expected [1, 1, 1024, 1024])"


def test_warnings_and_cancel_in_a_session(invoke, env, tmp_path):
    install_model(env)
    frames = [Image.new("RGB", (40, 30), c) for c in ((255, 255, 255), (0, 0, 0))]
    frames[0].save(tmp_path / "multi.tif", save_all=True, append_images=frames[1:])
    Image.new("I;16", (40, 30), 40000).save(tmp_path / "deep.png")
    big = square(tmp_path / "big.png", size=(2400, 1800), box=(600, 400, 1800, 1400))
    requests = [{"input": str(tmp_path / "multi.tif"), "output": str(tmp_path / "m.png")},
                {"input": str(tmp_path / "deep.png"), "output": str(tmp_path / "d.png")}]
    requests += [{"input": big, "output": str(tmp_path / f"b{i}.png")} for i in range(4)]
    p = invoke.session()
    p.stdin.write(json.dumps({"id": 1, "cmd": "remove_bg_images", "args": {"requests": requests}}) + "\n")
    p.stdin.flush()
    seen, answer = [], None
    while answer is None:
        line = json.loads(p.stdout.readline())
        if line.get("event") == "velmora://remove-bg-progress":
            seen.append(line["payload"])
            if line["payload"]["index"] == 2 and line["payload"]["phase"] == "running":
                p.stdin.write(json.dumps({"id": 2, "cmd": "remove_bg_images", "args": {"requests": requests[:1]}}) + "\n")
                p.stdin.write(json.dumps({"id": 3, "cmd": "cancel_remove_bg", "args": {}}) + "\n")
                p.stdin.flush()
        elif line.get("id") == 2:
            assert line == {"id": 2, "error": "A background removal batch is already running"}
        elif line.get("id") == 3:
            assert line == {"id": 3, "ok": True}
        elif line.get("id") == 1:
            answer = line["ok"]
    p.stdin.close()
    p.wait(timeout=30)
    assert answer[0]["outcome"]["warnings"] == [{"code": "multiPage", "detail": "2"}]
    assert answer[1]["outcome"]["warnings"] == [{"code": "bitDepth", "detail": "16"}]
    # The cancel reached the batch while file 2 was in flight: it and every later file are cancelled.
    assert [i["cancelled"] for i in answer] == [False, False, True, True, True, True]
    assert [e["phase"] for e in seen if e["index"] >= 2] == ["running", "cancelled", "cancelled", "cancelled", "cancelled"]
    assert not any((tmp_path / f"b{i}.png").exists() for i in range(4))


def test_subject_detection_with_and_without_the_model(invoke, env, tmp_path):
    sticker = tmp_path / "sticker.png"
    im = Image.new("RGBA", (200, 100), (0, 0, 0, 0))
    im.paste((0, 200, 0, 255), (50, 20, 110, 80))
    im.save(sticker)
    opaque = square(tmp_path / "photo.jpg", size=(160, 120), box=(40, 30, 120, 90))
    p = invoke.session()
    calls = [("detect_subject_bounds", {"path": str(sticker)}), ("detect_subject_bounds", {"path": str(sticker)}),
             ("detect_subject_bounds", {"path": str(sticker), "engine": "auto"}),
             ("detect_subject_bounds", {"path": opaque})]
    answers = session_answers(p, calls)
    first, again, auto, photo = answers
    assert first["ok"]["source"] == "alpha" and first["ok"]["cached"] is False and first["ok"]["confidence"] == 0.99
    assert again["ok"] == dict(first["ok"], cached=True)
    assert auto["ok"]["cached"] is False  # an absent engine and "auto" are cached apart
    assert photo == {"error": "MODEL_REQUIRED:remove-bg-birefnet-lite-fp16"}
    assert invoke.run("detect_subject_bounds", json.dumps({"path": opaque, "engine": "vision"}))[1][-1]["error"] == \
        "invalid args `engine` for command `detect_subject_bounds`: unknown variant `vision`, expected `auto` or `birefnet`"

    install_model(env)
    status, lines, _ = invoke.run("detect_subjects_batch", json.dumps({"paths": [opaque, str(sticker), "/nope.png"],
                                                                       "engine": "birefnet"}))
    items = lines[-1]["ok"]
    assert [i["index"] for i in items] == [0, 1, 2]
    assert items[0]["detection"]["source"] == "birefnet" and items[0]["detection"]["faces"] == []
    assert items[1]["detection"]["source"] == "alpha"
    assert items[2]["error"].startswith("cannot read ") and items[2]["detection"] is None
    progress = events(lines, "velmora://subject-detect-progress")
    assert sorted(e["index"] for e in progress) == [0, 1, 2] and progress[0] in items
    # The crop tool's automatic crop detects through the model too (the fixture's mask is above
    # the engine's threshold everywhere, so the subject is the whole picture).
    request = {"input": opaque, "output": str(tmp_path / "crop.png"), "format": "png",
               "mode": {"kind": "autoCrop", "engine": "birefnet", "sizeSpec": {"kind": "fitContent"}, "marginPercent": 0}}
    crop = invoke.run("resize_image", json.dumps({"request": request}))[1][-1]["ok"]
    assert (crop["width"], crop["height"]) == (160, 120)
    assert invoke.run("detect_subjects_batch", json.dumps({"paths": []}))[1] == [{"ok": []}]
    assert invoke.run("cancel_detect_subjects")[1] == [{"ok": False}]


def session_answers(p, calls):
    """Each call's answer line without its id; one call at a time, so the cache sees them in order."""
    answers = []
    for i, (cmd, args) in enumerate(calls):
        p.stdin.write(json.dumps({"id": i, "cmd": cmd, "args": args}) + "\n")
        p.stdin.flush()
        while True:
            line = json.loads(p.stdout.readline())
            if line.get("id") == i:
                answers.append({k: v for k, v in line.items() if k != "id"})
                break
    p.stdin.close()
    p.wait(timeout=30)
    return answers
