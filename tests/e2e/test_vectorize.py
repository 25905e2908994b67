"""The vectorizer end to end through velmora-invoke: the preview store, export and copy rules, and
traced shapes rasterised back with librsvg against their source."""
import io
import json
import os
import subprocess

import numpy
import pytest
from PIL import Image


def call(invoke, cmd, args):
    status, lines, err = invoke.run(cmd, json.dumps(args))
    return lines[-1]


def session_calls(invoke, calls):
    """Runs the calls one after another in one process (the preview store lives in the process)."""
    proc = invoke.session()
    answers = []
    for i, (cmd, args) in enumerate(calls):
        proc.stdin.write(json.dumps({"id": i + 1, "cmd": cmd, "args": args}) + "\n")
        proc.stdin.flush()
        while True:
            line = json.loads(proc.stdout.readline())
            if line.get("id") == i + 1:
                answers.append(line)
                break
    proc.stdin.close()
    proc.wait(timeout=60)
    return answers


def logo(w=240, h=180):
    """Flat-colour shapes on white: a red ring with a hole, a blue bar and a green square."""
    y, x = numpy.mgrid[0:h, 0:w]
    im = numpy.full((h, w, 3), 255, numpy.uint8)
    r2 = (x - 80) ** 2 + (y - 90) ** 2
    im[(r2 < 60 ** 2) & (r2 >= 28 ** 2)] = (220, 20, 30)
    im[(x >= 160) & (x < 220) & (y >= 20) & (y < 60)] = (20, 40, 200)
    im[(x >= 170) & (x < 210) & (y >= 100) & (y < 160)] = (30, 160, 60)
    return im


HOLE = lambda x, y: (x - 80) ** 2 + (y - 90) ** 2 < 28 ** 2
RING = lambda x, y: (x - 80) ** 2 + (y - 90) ** 2 < 60 ** 2


def rasterise(svg_path, w, h):
    png = subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-b", "#FFFFFF00", str(svg_path)],
                         check=True, capture_output=True).stdout
    return numpy.asarray(Image.open(io.BytesIO(png)).convert("RGBA"), dtype=int)


@pytest.mark.parametrize("curve", ["pixel", "polygon", "spline"])
def test_rasterised_layers_cover_their_source(invoke, tmp_path, curve):
    src = logo()
    Image.fromarray(src).save(tmp_path / "logo.png")
    out = tmp_path / f"{curve}.svg"
    answer = call(invoke, "vectorize_export", {"request": {
        "input": str(tmp_path / "logo.png"), "output": str(out),
        "options": {"curveMode": curve, "removeBackground": True}}})["ok"]
    # The white inside the ring does not touch the border, so it stays as a shape of its own.
    assert answer["output"] == str(out) and answer["colorCount"] == 4 and answer["pathCount"] == 4
    ras = rasterise(out, 240, 180)
    y, x = numpy.mgrid[0:180, 0:240]
    for colour in [(220, 20, 30), (20, 40, 200), (30, 160, 60), (255, 255, 255)]:
        mask = numpy.all(src == colour, axis=-1)
        if colour == (255, 255, 255):
            mask &= HOLE(x, y)
        # Covered: the pixel's colour, and at least half of it painted (curves cut edge pixels).
        near = numpy.abs(ras[..., :3] - colour).sum(axis=-1) < 60
        coverage = (near & mask & (ras[..., 3] >= 128)).sum() / mask.sum()
        # Curves may round a corner; pixel outlines follow the pixels exactly.
        assert coverage >= (0.999 if curve == "pixel" else 0.98), (curve, colour, coverage)
    # No seams: no see-through pixel inside a shape, and the removed white background stays clear.
    shapes = ~numpy.all(src == 255, axis=-1) | RING(x, y)
    inner = shapes & numpy.roll(shapes, 1, 0) & numpy.roll(shapes, -1, 0) & numpy.roll(shapes, 1, 1) & numpy.roll(shapes, -1, 1)
    assert (ras[inner][:, 3] == 255).all()
    assert ras[0, 0, 3] == 0


def test_preview_files_numbering_copy_and_clear(invoke, tmp_path):
    Image.fromarray(logo()).save(tmp_path / "a.png")
    Image.new("RGB", (8, 8), (0, 0, 255)).save(tmp_path / "b.png")
    a = {"input": str(tmp_path / "a.png")}
    b = {"input": str(tmp_path / "b.png"), "options": {}}
    first, second, copy_b, clear, clear_again, copy_none, copy_traced = session_calls(invoke, [
        ("vectorize_preview", {"request": a}),
        ("vectorize_preview", {"request": b}),
        ("vectorize_copy_svg", {"request": a}),
        ("vectorize_clear_preview", {}),
        ("vectorize_clear_preview", {}),
        ("vectorize_copy_svg", {}),
        ("vectorize_copy_svg", {"request": b}),
    ])
    p1, p2 = first["ok"]["previewPath"], second["ok"]["previewPath"]
    assert os.path.basename(p1) == "preview-1.svg" and os.path.basename(p2) == "preview-2.svg"
    assert os.path.dirname(p2).endswith("vectorize-preview")
    keys = list(second["ok"].keys())
    assert keys == ["previewPath", "sourceFormat", "width", "height", "tracedWidth", "tracedHeight", "bytesIn",
                    "bytesOut", "pathCount", "colorCount", "elapsedMs"]
    assert second["ok"]["sourceFormat"] == "png" and second["ok"]["pathCount"] == 1
    # Headless there is no clipboard: the stored text is found (no trace), then the copy fails.
    assert copy_b == {"id": 3, "error": "cannot launch pbcopy: no display is available"}
    assert clear["ok"] is None and clear_again["ok"] is None
    assert not os.path.exists(p1) and not os.path.exists(p2)
    assert copy_none["error"] == "no SVG preview available to copy"
    assert copy_traced["error"] == "cannot launch pbcopy: no display is available"


def test_export_rules_and_request_errors(invoke, tmp_path):
    Image.new("RGB", (10, 6), (0, 0, 0)).save(tmp_path / "s.png")
    src = str(tmp_path / "s.png")
    same = call(invoke, "vectorize_export", {"request": {"input": src, "output": str(tmp_path / "." / "s.png")}})
    assert same == {"error": "refusing to overwrite the source image"}
    (tmp_path / "out.svg").write_text("taken")
    taken = call(invoke, "vectorize_export", {"request": [src, str(tmp_path / "out.svg")]})["ok"]
    assert taken["output"] == str(tmp_path / "out-2.svg") and taken["input"] == src
    assert (tmp_path / "out.svg").read_text() == "taken"
    assert (tmp_path / "out-2.svg").read_text().startswith('<?xml version="1.0" encoding="UTF-8"?>\n<svg ')
    replaced = call(invoke, "vectorize_export", {"request": {"input": src, "output": str(tmp_path / "out.svg"),
                                                             "overwrite": True}})["ok"]
    assert replaced["output"] == str(tmp_path / "out.svg") and (tmp_path / "out.svg").read_text() != "taken"
    missing = call(invoke, "vectorize_preview", {"request": {"input": str(tmp_path / "none.png")}})
    assert missing["error"].startswith(f"cannot read {tmp_path / 'none.png'}: ")
    for options, text in [({"filterSpeckle": 4.5}, "invalid type: floating point `4.5`, expected u64"),
                          ({"binaryThreshold": 300}, "invalid value: integer `300`, expected u8"),
                          ({"curveMode": "bezier"}, "unknown variant `bezier`, expected one of `spline`, `polygon`, `pixel`")]:
        bad = call(invoke, "vectorize_preview", {"request": {"input": src, "options": options}})
        assert bad["error"].startswith("invalid args `request` for command `vectorize_preview`: "), bad
        assert text in bad["error"], bad
    assert not (tmp_path / "cache").exists() or not any((tmp_path / "cache").rglob("*.svg"))
