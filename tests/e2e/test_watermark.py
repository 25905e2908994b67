"""The watermark tool end to end through velmora-invoke; outputs are read with Pillow."""
import json
import os

import pytest
from PIL import Image, ImageChops

PROGRESS = "velmora://watermark-progress"


def run(invoke, command, args):
    status, lines, err = invoke.run(command, json.dumps(args))
    return lines[-1], [l for l in lines[:-1] if "event" in l]


def mark(invoke, **request):
    line, _ = run(invoke, "watermark_image", {"request": request})
    return line


def text_mark(**fields):
    return {"text": "Velmora", "opacity": 100, "size": 24, **fields}


def gradient(w=160, h=120, mode="RGB"):
    im = Image.new(mode, (w, h))
    im.putdata([(x * 255 // w, y * 255 // h, 90) + ((200,) if mode == "RGBA" else ()) for y in range(h) for x in range(w)])
    return im


def test_opacity_zero_writes_the_source_pixels_unmarked(invoke, tmp_path):
    src = tmp_path / "src.png"
    gradient().save(src)
    line = mark(invoke, input=str(src), output=str(tmp_path / "out.png"), format="png",
                watermark=text_mark(opacity=0))
    o = line["ok"]
    assert ImageChops.difference(Image.open(o["output"]).convert("RGB"), Image.open(src)).getbbox() is None, \
        "Pillow sees the source's pixels"
    assert list(o.keys()) == ["input", "output", "sourceFormat", "format", "bytesIn", "bytesOut", "width", "height",
                              "quality", "lossless", "elapsedMs", "warnings"]
    assert (o["sourceFormat"], o["format"], o["quality"], o["lossless"], o["warnings"]) == \
        ("png", "png", None, True, [])


def test_anchors_put_the_text_in_their_corner(invoke, tmp_path):
    src = tmp_path / "black.png"
    Image.new("RGB", (400, 300)).save(src)
    for anchor, (qx, qy) in {"topLeft": (0, 0), "topRight": (1, 0), "bottomLeft": (0, 1), "bottomRight": (1, 1)}.items():
        out = mark(invoke, input=str(src), output=str(tmp_path / f"{anchor}.png"), format="png",
                   watermark=text_mark(anchor=anchor, margin=10))["ok"]["output"]
        left, top, right, bottom = Image.open(out).convert("L").point(lambda v: 255 if v > 128 else 0).getbbox()
        assert (left < 200, top < 150) == (qx == 0, qy == 0), anchor
        assert (right > 200, bottom > 150) == (qx == 1, qy == 1), anchor
        edge_x = left if qx == 0 else 400 - right
        edge_y = top if qy == 0 else 300 - bottom
        assert 10 <= edge_x <= 14 and 10 <= edge_y <= 24, f"{anchor}: ink {edge_x}, {edge_y} px from its edges"


def test_warnings_of_deep_multi_page_and_transparent_sources(invoke, tmp_path):
    deep = tmp_path / "deep.png"
    Image.new("I;16", (64, 48), 40000).save(deep)
    o = mark(invoke, input=str(deep), output=str(tmp_path / "deep-out.png"), format="png", watermark=text_mark())["ok"]
    assert o["warnings"] == [{"code": "bitDepth", "detail": "16"}]

    pages = tmp_path / "pages.tiff"
    frames = [Image.new("RGB", (64, 48), c) for c in ("red", "green", "blue")]
    frames[0].save(pages, save_all=True, append_images=frames[1:])
    o = mark(invoke, input=str(pages), output=str(tmp_path / "pages.jpg"), format="jpeg", watermark=text_mark())["ok"]
    assert o["warnings"] == [{"code": "multiPage", "detail": "3"}]

    clear = tmp_path / "clear.png"
    gradient(mode="RGBA").save(clear)
    o = mark(invoke, input=str(clear), output=str(tmp_path / "clear.jpg"), format="jpeg", watermark=text_mark())["ok"]
    assert o["warnings"] == [{"code": "alphaFlattened", "detail": "#FFFFFF"}]
    corner = Image.open(o["output"]).getpixel((0, 0))
    assert all(abs(a - b) <= 6 for a, b in zip(corner, (55, 55, 126))), f"flattened onto white: {corner}"


@pytest.mark.parametrize("sent,used", [(0, 10), (255, 100), (None, 90)])
def test_quality_clamps(invoke, tmp_path, sent, used):
    src = tmp_path / "q.png"
    gradient().save(src)
    request = dict(input=str(src), output=str(tmp_path / "q.webp"), format="webp", watermark=text_mark())
    if sent is not None:
        request["quality"] = sent
    o = mark(invoke, **request)["ok"]
    assert (o["quality"], o["lossless"]) == (used, False)


def test_bad_requests_write_nothing(invoke, tmp_path):
    src = tmp_path / "src.png"
    gradient().save(src)
    before = src.read_bytes()
    wide = tmp_path / "wide.png"
    Image.new("RGB", (16384, 1)).save(wide)
    cases = [
        (dict(output=str(src)), "refusing to overwrite the source image"),
        (dict(output=str(tmp_path / "." / "src.png")), "refusing to overwrite the source image"),
        (dict(watermark=text_mark(text="  ")), "watermark text cannot be empty"),
        (dict(watermark=text_mark(size=5000)), "watermark size must be between 4 and 4096 px"),
        (dict(watermark=text_mark(opacity=101)), "watermark opacity must be between 0 and 100"),
        (dict(watermark=text_mark(gapX=-2)), "watermark spacing cannot be negative"),
        (dict(watermark=text_mark(color="blue-ish")), "invalid watermark color: blue-ish"),
        (dict(watermark={"kind": "image", "imagePath": str(tmp_path / "none.png")}),
         f"cannot read watermark image {tmp_path / 'none.png'}: No such file or directory"),
        (dict(watermark={"kind": "image", "imagePath": str(tmp_path / "notes.txt")}), "cannot decode watermark image"),
        (dict(watermark={"kind": "image", "imagePath": str(tmp_path)}), f"cannot read watermark image {tmp_path}: Is a directory"),
        (dict(background=""), "invalid background color: "),
        (dict(input=str(tmp_path / "missing.png")), f"cannot read {tmp_path / 'missing.png'}: No such file or directory"),
        (dict(input=str(wide), output=str(tmp_path / "out.webp"), format="webp"), "WebP dimensions 16384x1 exceed the 16383px limit"),
    ]
    (tmp_path / "notes.txt").write_text("not an image")
    for change, expected in cases:
        request = {**dict(input=str(src), output=str(tmp_path / "out.png"), format="png", watermark=text_mark()), **change}
        line = mark(invoke, **request)
        assert "error" in line and line["error"].startswith(expected), (change, line)
        assert not (tmp_path / "out.png").exists() and not (tmp_path / "out.webp").exists(), change
    assert src.read_bytes() == before

    line, _ = run(invoke, "watermark_image", {"request": {"input": str(src), "output": "x.png", "format": "png"}})
    assert line["error"] == "invalid args `request` for command `watermark_image`: missing field `watermark`"


def test_batch_shares_the_picture_and_each_item_reports(invoke, tmp_path):
    srcs = []
    for i in range(4):
        srcs.append(tmp_path / f"s{i}.png")
        gradient(80, 60).save(srcs[-1])
    logo = tmp_path / "logo.png"
    Image.new("RGBA", (20, 10), (255, 0, 0, 255)).save(logo)

    def batch(path):
        requests = [dict(input=str(s), output=str(tmp_path / f"o{i}.png"), format="png", overwrite=True,
                         watermark={"kind": "image", "imagePath": (" " * i) + path, "size": 40, "opacity": 100})
                    for i, s in enumerate(srcs)]
        return run(invoke, "watermark_images", {"requests": requests})

    line, events = batch(str(logo))
    items = line["ok"]
    assert [i["index"] for i in items] == [0, 1, 2, 3]
    assert all(i["error"] is None and not i["cancelled"] for i in items)
    assert sorted(e["payload"]["index"] for e in events if e["event"] == PROGRESS) == [0, 1, 2, 3]
    assert Image.open(items[3]["outcome"]["output"]).convert("RGB").getpixel((40, 30)) == (255, 0, 0)

    line, _ = batch(str(tmp_path / "gone.png"))
    assert {i["error"] for i in line["ok"]} == {f"cannot read watermark image {tmp_path / 'gone.png'}: No such file or directory"}

    line, events = run(invoke, "watermark_images", {"requests": []})
    assert (line, events) == ({"ok": []}, [])
    assert run(invoke, "cancel_watermark", {})[0] == {"ok": False}


def test_overwrite_never_replaces_the_watermark_picture(invoke, tmp_path):
    src = tmp_path / "src.png"
    gradient(80, 60).save(src)
    logo = tmp_path / "logo.png"
    Image.new("RGBA", (20, 10), (255, 0, 0, 255)).save(logo)
    os.link(logo, tmp_path / "logo-link.png")
    before = logo.read_bytes()
    outputs = [logo, tmp_path / "." / "logo.png", tmp_path / "logo-link.png"]
    requests = [dict(input=str(src), output=str(out), format="png", overwrite=True,
                     watermark={"kind": "image", "imagePath": str(logo), "size": 40, "opacity": 100})
                for out in outputs]
    line, _ = run(invoke, "watermark_images", {"requests": requests})
    assert [i["error"] for i in line["ok"]] == ["Refusing to overwrite the watermark image in place"] * 3
    assert logo.read_bytes() == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["logo-link.png", "logo.png", "src.png"]


def test_cancel_mid_batch(invoke, tmp_path):
    gradient(1600, 1200).save(tmp_path / "big.png")
    requests = [dict(input=str(tmp_path / "big.png"), output=str(tmp_path / f"o{i}.jpg"), format="jpeg",
                     watermark=text_mark(position="tile")) for i in range(30)]
    proc = invoke.session()
    proc.stdin.write(json.dumps({"id": 1, "cmd": "watermark_images", "args": {"requests": requests}}) + "\n")
    proc.stdin.flush()
    while json.loads(proc.stdout.readline()).get("event") != PROGRESS:
        pass
    proc.stdin.write(json.dumps({"id": 2, "cmd": "cancel_watermark"}) + "\n")
    proc.stdin.close()
    rest = [json.loads(l) for l in proc.stdout.read().splitlines()]
    proc.wait(timeout=120)
    answers = {l["id"]: l for l in rest if "id" in l}
    assert answers[2]["ok"] is True
    cancelled = [i for i in answers[1]["ok"] if i["cancelled"]]
    assert cancelled and all(i["outcome"] is None and i["error"] is None for i in cancelled)
    assert not any((tmp_path / f"o{i['index']}.jpg").exists() for i in cancelled)


def test_system_fonts(invoke):
    line, _ = run(invoke, "list_system_fonts", {})
    fonts = line["ok"]
    dejavu = next(f for f in fonts if f["family"] == "DejaVu Sans")
    assert dejavu == {"family": "DejaVu Sans", "displayName": "DejaVu Sans", "isUserFont": False}
    assert not any(f["family"].startswith(".") for f in fonts)
