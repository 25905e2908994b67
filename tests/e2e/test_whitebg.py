"""White-background product images end to end through velmora-invoke: composition of files on
canvas presets (subjects taken from their own transparency, so no model runs), the flat-lay
shadow, the prepared cut-out cache with its previews, and the request reader's refusals."""
import json
import pathlib

import pytest
from PIL import Image

from fixture_models import install_fixture_model
from session_client import Session

EVENT = "velmora://white-bg-progress"
RED = (200, 30, 30, 255)


def sticker(path, size=(400, 200), box=(50, 60, 350, 140)):
    """A red box (300 × 80 by default) on a transparent canvas."""
    im = Image.new("RGBA", size, (0, 0, 0, 0))
    im.paste(RED, box)
    im.save(path)
    return str(path)


def run_session(invoke, calls):
    """Each call's answer (without its id), sent one at a time so the cache sees them in order."""
    p = invoke.session()
    answers, events = [], []
    for i, (cmd, args) in enumerate(calls):
        p.stdin.write(json.dumps({"id": i, "cmd": cmd, "args": args}) + "\n")
        p.stdin.flush()
        while True:
            line = json.loads(p.stdout.readline())
            if line.get("event") == EVENT:
                events.append(line["payload"])
            elif line.get("id") == i:
                answers.append({k: v for k, v in line.items() if k != "id"})
                break
    p.stdin.close()
    p.wait(timeout=30)
    return answers, events


def export(invoke, requests):
    return invoke.run("white_bg_images", json.dumps({"requests": requests}))[1]


def red_columns(im, y):
    """First and last column of row y that is more subject than background."""
    xs = [x for x in range(im.width) if im.getpixel((x, y))[1] < 128]
    return xs[0], xs[-1]


# (name, request fields, check(image, outcome))
CASES = [
    ("defaults", {}, lambda im, o: (im.mode, im.size, im.getpixel((0, 0)), im.getpixel((1199, 1199)),
                                     im.getpixel((600, 600))) == ("RGB", (1200, 1200), (255, 255, 255),
                                                                   (255, 255, 255), RED[:3])),
    # A wide subject on a portrait canvas is limited by the width: 0.76 × 1200 = 912, centred.
    ("portrait34", {"canvasPreset": "portrait34"},
     lambda im, o: im.size == (1200, 1600) == (o["width"], o["height"]) and red_columns(im, 800) == (144, 1055)),
    ("ratio below", {"contentRatio": 0.05}, lambda im, o: red_columns(im, 600) == (480, 719)),
    ("ratio above", {"contentRatio": 1.0}, lambda im, o: red_columns(im, 600) == (30, 1169)),
    # The left edge lands at 0.5 × 1200 + (1200 − 912) / 2 and the rest is cut off at the border.
    ("offset held", {"offsetX": 0.8}, lambda im, o: red_columns(im, 600) == (744, 1199)),
    ("short colour", {"backgroundColor": "#abc"}, lambda im, o: im.getpixel((0, 0)) == (170, 187, 204)),
    # The subject spans rows 478..720; the default light throws the shadow up and to the right.
    ("shadow", {"shadowMode": "flatLay"},
     lambda im, o: im.getpixel((600, 470))[0] < 250 and im.getpixel((1062, 470))[0] < 250
     and im.getpixel((600, 600)) == RED[:3] and im.getpixel((100, 900)) == (255, 255, 255)),
    ("no shadow", {"shadowMode": "none", "shadowIntensity": 1},
     lambda im, o: im.getpixel((600, 470)) == (255, 255, 255) == im.getpixel((1062, 470))),
    ("shadow at zero", {"shadowMode": "flatLay", "shadowIntensity": 0},
     lambda im, o: im.getpixel((600, 470)) == (255, 255, 255)),
]


@pytest.mark.parametrize("name,fields,check", CASES, ids=[c[0] for c in CASES])
def test_composition(invoke, tmp_path, name, fields, check):
    src = sticker(tmp_path / "a.png")
    request = {"input": src, "output": str(tmp_path / "out.png"), "autoCutout": False, "format": "png", **fields}
    lines = export(invoke, [request])
    item = lines[-1]["ok"][0]
    assert item["error"] is None, item
    outcome = item["outcome"]
    im = Image.open(outcome["output"])
    assert check(im, outcome), name
    assert (outcome["sourceWidth"], outcome["sourceHeight"], outcome["outputFormat"]) == (400, 200, "png")
    phases = [l["payload"]["phase"] for l in lines if l.get("event") == EVENT]
    assert phases == ["running", "done"]


def test_prepare_caches_the_cut_out_and_export_reuses_it(invoke, env, tmp_path):
    src = sticker(tmp_path / "a.png")
    install_fixture_model(env, "lama-fp16w.onnx", "lama-fp16w.onnx")
    install_fixture_model(env, "birefnet-lite-fp16-opset19.onnx", "birefnet-lite-fp16-opset19.onnx")
    out = str(tmp_path / "o.jpg")
    prepare = lambda **kw: ("white_bg_prepare", {"request": {"input": src, **kw}})
    answers, events = run_session(invoke, [
        prepare(autoCutout=False), prepare(autoCutout=False), ("white_bg_clear_preview", {}),
        prepare(autoCutout=False),
        prepare(), prepare(cutoutModelId="eraser-big-lama-fp16w"),  # the model is not part of the key
        ("white_bg_images", {"requests": [{"input": src, "output": out, "autoCutout": False},
                                          {"input": src, "output": src, "autoCutout": False}]}),
        ("cancel_white_bg", {}), ("white_bg_images", {"requests": []}),
    ])
    first, again, cleared, fresh, auto, other_model, batch, cancel, empty = answers
    assert first["ok"]["cached"] is False and again["ok"]["cached"] is True
    assert (again["ok"]["cropWidth"], again["ok"]["cropHeight"]) == (300, 80) == \
        (first["ok"]["cropWidth"], first["ok"]["cropHeight"])
    assert again["ok"]["cutoutPreviewPath"] == first["ok"]["cutoutPreviewPath"]
    assert pathlib.Path(first["ok"]["cutoutPreviewPath"]).name.startswith("wbg-")
    assert pathlib.Path(first["ok"]["cutoutPreviewPath"]).parent.name == "white-bg-preview"
    assert cleared == {"ok": None} and not pathlib.Path(first["ok"]["cutoutPreviewPath"]).exists()
    # Still cached after clearing, with a new preview written.
    assert fresh["ok"]["cached"] is True and pathlib.Path(fresh["ok"]["cutoutPreviewPath"]).exists()
    assert fresh["ok"]["cutoutPreviewPath"] != first["ok"]["cutoutPreviewPath"]
    assert auto["ok"]["cached"] is False and other_model["ok"]["cached"] is True
    items = batch["ok"]
    assert items[0]["outcome"]["reusedCache"] is True and items[0]["outcome"]["output"] == out
    assert Image.open(out).size == (1200, 1200)
    assert items[1] == {"index": 1, "input": src, "outcome": None, "error": "refusing to overwrite the source image",
                        "cancelled": False}
    assert [(e["index"], e["phase"]) for e in events] == [(0, "running"), (0, "done"), (1, "running"), (1, "error")]
    assert cancel == {"ok": False} and empty == {"ok": []}


def test_seventeenth_prepared_image_evicts_the_first(invoke, tmp_path):
    sources = [sticker(tmp_path / f"s{i}.png") for i in range(17)]
    calls = [("white_bg_prepare", {"request": {"input": s, "autoCutout": False}}) for s in sources]
    calls.append(calls[0])
    calls.append(calls[1])
    answers, _ = run_session(invoke, calls)
    preview = [pathlib.Path(a["ok"]["cutoutPreviewPath"]) for a in answers]
    assert answers[17]["ok"]["cached"] is False and answers[18]["ok"]["cached"] is False
    # The 17th image evicted the first and its preview; preparing that one again evicted the
    # second, and the second the third.
    assert [p.exists() for p in preview[:4]] == [False, False, False, True]
    assert all(p.exists() for p in preview[17:])


def test_refusals(invoke, env, tmp_path):
    src = sticker(tmp_path / "a.png")
    base = {"input": src, "output": str(tmp_path / "o.png"), "autoCutout": False}
    for quality, reason in ((300, "invalid value: integer `300`, expected u8"),
                            (92.5, "invalid type: floating point `92.5`, expected u8")):
        assert export(invoke, [dict(base, quality=quality)]) == [
            {"error": f"invalid args `requests` for command `white_bg_images`: {reason}"}]
    assert export(invoke, [dict(base, shadowMode="soft")])[-1]["error"].endswith(
        "unknown variant `soft`, expected `flatLay` or `none`")
    # The model is needed only with the automatic cutout, and checked before anything runs.
    assert export(invoke, [dict(base, autoCutout=True)]) == [
        {"error": "AI model 'BiRefNet_lite' is not downloaded yet"}]
    wide = sticker(tmp_path / "wide.png", size=(20000, 1000), box=(100, 100, 900, 900))
    item = export(invoke, [dict(base, input=wide, canvasPreset="original", format="webp")])[-1]["ok"][0]
    assert item["error"] == "WebP dimensions 20000x1000 exceed the 16383px limit"
    item = export(invoke, [dict(base, backgroundColor="#12")])[-1]["ok"][0]
    assert item["error"] == "invalid background color: #12"
    empty = tmp_path / "empty.png"
    Image.new("RGBA", (50, 50), (255, 0, 0, 10)).save(empty)
    answer = invoke.run("white_bg_prepare", json.dumps({"request": [str(empty), False]}))[1]
    assert answer == [{"error": "No foreground subject detected after cutout"}]


def test_cancel_mid_batch_reports_the_running_file_and_the_rest_as_cancelled(invoke, tmp_path):
    src = sticker(tmp_path / "big.png", size=(3000, 2000), box=(400, 500, 2600, 1500))
    requests = [{"input": src, "output": str(tmp_path / f"o{i}.png"), "autoCutout": False, "format": "png",
                 "canvasPreset": "square2000", "shadowMode": "flatLay"} for i in range(4)]
    s = Session(invoke)
    second_runs = lambda e: (e.get("index"), e.get("phase")) == (1, "running")
    run, cancel = s.interrupt("white_bg_images", {"requests": requests}, second_runs, ("cancel_white_bg", {}))
    s.close()
    events = s.payloads(EVENT)
    assert cancel == {"id": 2, "ok": True}
    items = run["ok"]
    assert items[0]["outcome"] is not None
    # A cancelled file is no failure: no error text, whichever check inside the file saw the flag.
    assert all(i["error"] is None for i in items[1:])
    assert [i["cancelled"] for i in items[2:]] == [True, True]
    assert [(e["index"], e["phase"]) for e in events][-2:] == [(2, "cancelled"), (3, "cancelled")]
    for i in items:
        assert (tmp_path / f"o{i['index']}.png").exists() == (i["outcome"] is not None)
