"""The split tool end to end through velmora-invoke; tiles are read back with Pillow."""
import json
import os
import random

import pytest
from PIL import Image


def noisy_rgba(w, h, seed=3):
    """Every pixel different, alpha included, so a tile off by one pixel cannot pass. Alpha stays
    above 0: the decoder clears the colour of fully transparent pixels, which is not the split's doing."""
    rnd = random.Random(seed)
    data = bytes(rnd.randrange(1, 256) if i % 4 == 3 else rnd.randrange(256) for i in range(w * h * 4))
    return Image.frombytes("RGBA", (w, h), data)


def split(invoke, **request):
    _, lines, _ = invoke.run("split_image", json.dumps({"request": request}))
    return lines[-1]


def reassemble(outcome):
    """Pastes the tiles back in reading order, using the tile sizes themselves as the cuts."""
    tiles = [Image.open(p) for p in outcome["outputs"]]
    cols = outcome["cols"]
    widths = [t.size[0] for t in tiles[:cols]]
    heights = [t.size[1] for t in tiles[::cols]]
    canvas = Image.new("RGBA", (sum(widths), sum(heights)))
    for i, tile in enumerate(tiles):
        r, c = divmod(i, cols)
        canvas.paste(tile.convert("RGBA"), (sum(widths[:c]), sum(heights[:r])))
    return canvas, widths, heights


@pytest.mark.parametrize("mode,widths,heights", [
    ({"kind": "grid", "rows": 4, "cols": 3}, [34, 33, 34], [19, 20, 19, 19]),
    ({"kind": "fixedSize", "tileWidth": 30, "tileHeight": None}, [30, 30, 30, 11], [77]),
    ({"kind": "fixedSize", "tileWidth": 40, "tileHeight": 25}, [40, 40, 21], [25, 25, 25, 2]),
])
def test_png_tiles_reassemble_into_the_source_exactly(invoke, tmp_path, mode, widths, heights):
    src = tmp_path / "photo.png"
    source = noisy_rgba(101, 77)
    source.save(src)
    o = split(invoke, input=str(src), mode=mode, format="original", saveMode="subfolder")["ok"]
    assert o["outputDir"] == str(tmp_path / "photo")
    assert (o["sourceFormat"], o["format"], o["lossless"], o["quality"]) == ("png", "png", True, None)
    assert o["bytesIn"] == src.stat().st_size
    assert o["bytesOut"] == sum(os.path.getsize(p) for p in o["outputs"])
    canvas, got_w, got_h = reassemble(o)
    assert (got_w, got_h) == (widths, heights)
    assert canvas.tobytes() == source.tobytes()
    assert list(o.keys()) == ["input", "outputDir", "firstOutput", "outputs", "sourceFormat", "format",
                              "sourceWidth", "sourceHeight", "rows", "cols", "tileCount", "bytesIn", "bytesOut",
                              "quality", "lossless", "elapsedMs", "warnings"]


def test_a_twenty_by_twenty_grid_is_the_largest_and_numbers_with_three_digits(invoke, tmp_path):
    src = tmp_path / "p.png"
    noisy_rgba(40, 20).save(src)
    o = split(invoke, input=str(src), mode={"kind": "grid", "rows": 20, "cols": 20}, format="png",
              saveMode="subfolder")["ok"]
    assert o["tileCount"] == 400
    names = [os.path.basename(p) for p in o["outputs"]]
    assert names[0] == "p_001.png" and names[-1] == "p_400.png"


def test_bad_requests_answer_their_text_and_write_nothing(invoke, tmp_path):
    src = tmp_path / "photo.png"
    noisy_rgba(100, 100).save(src)
    cases = [
        ({"kind": "grid", "rows": 1, "cols": 1}, "rows and columns cannot both be 1"),
        ({"kind": "fixedSize", "tileWidth": 0}, "tile size must be greater than zero"),
        ({"kind": "fixedSize", "tileWidth": 4, "tileHeight": 4},
         "split would produce 625 tiles (25\u00d725), exceeding the 400-tile limit per image"),
        ({"kind": "stripes"}, "unknown variant `stripes`"),
        ({"rows": 2, "cols": 2}, "missing field `kind`"),
    ]
    for mode, error in cases:
        line = split(invoke, input=str(src), mode=mode, format="png", saveMode="subfolder")
        assert error in line["error"], (mode, line)
    assert sorted(os.listdir(tmp_path)) == ["photo.png"]


def test_batch_reports_every_item_and_answers_in_order(invoke, tmp_path):
    src = tmp_path / "a.png"
    noisy_rgba(30, 30).save(src)
    grid = {"kind": "grid", "rows": 2, "cols": 2}
    requests = [dict(input=str(p), mode=grid, format="jpeg", saveMode="subfolder")
                for p in (src, tmp_path / "missing.png", src)]
    _, lines, _ = invoke.run("split_images", json.dumps({"requests": requests}))
    events = [l["payload"] for l in lines if l.get("event") == "velmora://split-progress"]
    assert sorted(e["index"] for e in events) == [0, 1, 2]
    items = lines[-1]["ok"]
    assert [i["index"] for i in items] == [0, 1, 2]
    assert items[1]["error"].startswith("cannot read ") and items[1]["outcome"] is None
    assert items[0]["outcome"]["warnings"] == [{"code": "alphaFlattened"}]
    assert {items[0]["outcome"]["outputDir"], items[2]["outcome"]["outputDir"]} == {
        str(tmp_path / "a"), str(tmp_path / "a-2")}

    _, lines, _ = invoke.run("split_images", json.dumps({"requests": []}))
    assert lines == [{"ok": []}]
    _, lines, _ = invoke.run("cancel_split", "{}")
    assert lines[-1] == {"ok": False}
