"""Every tool's written bytes for one small source per format, with and without alpha and with a
background colour, against SHA-256 sums taken from the tools as they stood before they shared one
output stage. A changed sum means a tool's output changed: set VELMORA_PRINT_OUTPUT_SUMS=1 to print
the table of the build under test."""
import hashlib
import json
import os
import pathlib

import pytest
from PIL import Image

from fixture_models import install_fixture_model
from session_client import Session
from test_mockup import config, server  # noqa: F401 (the device catalog served on 127.0.0.1)

FORMATS = ("jpeg", "png", "webp")


def opaque_source(path):
    im = Image.new("RGB", (24, 16))
    im.putdata([(x * 10, y * 15, (x * y) % 256) for y in range(16) for x in range(24)])
    im.save(path)
    return str(path)


def alpha_source(path):
    im = Image.new("RGBA", (24, 16))
    im.putdata([(x * 10, y * 15, 120, 0 if x < 6 else 255 if x > 17 else x * 12) for y in range(16) for x in range(24)])
    im.save(path)
    return str(path)


def single(command):
    def run(invoke, request):
        return invoke.run(command, json.dumps({"request": request}), timeout=120)
    return run


def batch(command):
    def run(invoke, request):
        return invoke.run(command, json.dumps({"requests": [request]}), timeout=120)
    return run


def file_request(fmt, src, out, bg, **extra):
    r = {"input": src, "output": out, "format": fmt, "quality": 80, **extra}
    if bg:
        r["background"] = bg
    return r


def in_session(load, export, **fixed):
    """Opens the request's "source" in a session of its own and exports the rest of the request."""
    def run(invoke, request):
        request = dict(request)
        s = Session(invoke)
        try:
            sid = s.ok(load, {"path": request.pop("source")})["sessionId"]
            return 0, [s.call(export, {"request": {**request, **fixed, "sessionId": sid}})], ""
        finally:
            s.close()
    return run


def session_request(f, s, o, bg):
    r = {"source": s, "output": o, "format": f, "quality": 80}
    if bg:
        r["background"] = bg
    return r


# tool: (runner, request builder (format, source, output path, background) -> request)
TOOLS = {
    "convert": (single("convert_image"), file_request),
    "rotate": (single("rotate_image"), lambda f, s, o, bg: file_request(f, s, o, bg, rotate=90, flipH=True)),
    "resize": (single("resize_image"),
               lambda f, s, o, bg: file_request(f, s, o, bg, mode={"kind": "scale", "percent": 50})),
    "watermark": (single("watermark_image"),
                  lambda f, s, o, bg: file_request(f, s, o, bg, watermark={"text": "V", "opacity": 0, "size": 12})),
    "mosaic": (batch("face_mosaic_images"), lambda f, s, o, bg: file_request(f, s, o, bg, regions=[])),
    "outline": (batch("outline_images"), lambda f, s, o, bg: {
        "input": s, "output": o, "format": f, "quality": 80,
        "config": {"autoCutout": False, "backgroundMode": "solid", **({"backgroundColor": bg} if bg else {})}}),
    "upscale": (batch("upscale_images"), lambda f, s, o, bg: file_request(f, s, o, bg, scale="2x")),
    "whitebg": (batch("white_bg_images"), lambda f, s, o, bg: {
        "input": s, "output": o, "format": f, "quality": 80, "autoCutout": False,
        **({"backgroundColor": bg} if bg else {})}),
    "split": (single("split_image"), lambda f, s, o, bg: {
        "input": s, "mode": {"kind": "grid", "rows": 1, "cols": 2}, "format": f, "quality": 80,
        "saveMode": "custom", "outputDir": str(pathlib.Path(o).parent / "tiles"), **({"background": bg} if bg else {})}),
    "stitch": (single("stitch_images"), lambda f, s, o, bg: {
        "output": o, "canvasWidth": 40, "canvasHeight": 20, "format": f, "quality": 80,
        "transparentBackground": bg is None, **({"background": bg} if bg else {}),
        "slots": [{"input": s, "x": 0, "y": 0, "width": 24, "height": 16},
                  {"input": s, "x": 20, "y": 4, "width": 20, "height": 16, "fit": "contain"}]}),
    "pipeline": (single("pipeline_run"), lambda f, s, o, bg: {
        "inputs": [s], "steps": [{"type": "rotate", "id": "r", "rotate": 90}],
        "output": {"format": f, "quality": 80, **({"background": bg} if bg else {}), "saveMode": "customDir",
                   "customDir": str(pathlib.Path(o).parent / "piped")}}),
    "gif": (single("gif_split_frames"), lambda f, s, o, bg: {
        "input": s, "outputDir": str(pathlib.Path(o).parent / "frames"), "prefix": "f",
        "format": "jpg" if f == "jpeg" else f, "quality": 80, "params": {}}),
    "compress": (single("compress_image"), lambda f, s, o, bg: file_request(f, s, o, None)),
    "cutout": (in_session("cutout_load_image", "cutout_export", refineEdges=False,
                          regions=[{"id": "r1", "points": [{"x": 0, "y": 0, "label": 1}]}]), session_request),
    "eraser": (in_session("eraser_load_image", "eraser_export"), lambda f, s, o, bg: session_request(f, s, o, None)),
}
GIF_TOOLS = {"gif"}  # take an animation and have no background colour
NO_BACKGROUND = GIF_TOOLS | {"eraser", "compress"}

CASES = [(tool, fmt, alpha, bg) for tool in TOOLS for fmt in FORMATS for alpha in (False, True)
         for bg in ((None,) if tool in NO_BACKGROUND else (None, "#3366CC"))]


def case_id(tool, fmt, alpha, bg):
    return f"{tool}-{fmt}-{'alpha' if alpha else 'opaque'}{'-bg' if bg else ''}"


def written_sum(out, answer):
    """The sum of the file written, or of a split's tiles or frames in their order."""
    if "outputs" in answer:
        paths = [pathlib.Path(p) for p in answer["outputs"]]
    elif "frameCount" in answer:
        paths = sorted(pathlib.Path(answer["outputDir"]).iterdir())
    else:
        paths = [pathlib.Path(answer.get("output", out))]
    h = hashlib.sha256()
    for p in paths:
        h.update(p.read_bytes())
    return h.hexdigest()


def answer_of(lines):
    last = lines[-1]
    assert "ok" in last, last
    ok = last["ok"]
    if isinstance(ok, list):
        item = ok[0]
        assert item.get("outcome"), item
        return item["outcome"]
    return ok


@pytest.fixture
def models(env):
    for name in ("4x-nomoswebphoto-realplksr-fp16.onnx", "sam2.1-hiera-small-encoder-fp16.onnx",
                 "sam2.1-hiera-small-decoder.onnx", "vitmatte-small-distinctions-646-fp16.onnx"):
        install_fixture_model(env, name)


def run_case(invoke, tmp_path, tool, fmt, alpha, bg):
    src = (alpha_source if alpha else opaque_source)(tmp_path / "src.png")
    if tool in GIF_TOOLS:
        gif = tmp_path / "src.gif"
        frames = [Image.open(src).convert("RGBA"), Image.open(src).convert("RGBA").transpose(Image.FLIP_TOP_BOTTOM)]
        frames[0].save(gif, save_all=True, append_images=frames[1:], duration=100, disposal=2)
        src = str(gif)
    out = str(tmp_path / f"out.{fmt}")
    runner, build = TOOLS[tool]
    status, lines, err = runner(invoke, build(fmt, src, out, bg))
    assert status == 0, (lines, err)
    return written_sum(out, answer_of(lines))


@pytest.mark.skipif(not os.environ.get("VELMORA_PRINT_OUTPUT_SUMS"), reason="prints the table only when asked")
def test_print_the_table(invoke, tmp_path, models):
    rows = []
    for i, case in enumerate(CASES):
        d = tmp_path / str(i)
        d.mkdir()
        rows.append(f'    "{case_id(*case)}": "{run_case(invoke, d, *case)}",')
    print("\nSUMS = {\n" + "\n".join(rows) + "\n}")


@pytest.mark.parametrize("tool,fmt,alpha,bg", CASES, ids=[case_id(*c) for c in CASES])
def test_the_written_bytes_are_unchanged(invoke, tmp_path, models, tool, fmt, alpha, bg):
    assert run_case(invoke, tmp_path, tool, fmt, alpha, bg) == SUMS[case_id(tool, fmt, alpha, bg)]


# tool, format, background text, and the error text it answers or the case whose bytes it writes
BAD_BACKGROUND = [
    ("convert", "jpeg", "nope", "invalid background color: nope"),
    ("convert", "png", "nope", "invalid background color: nope"),  # read whatever the format
    ("convert", "jpeg", "  ", "convert-jpeg-alpha"),  # blank is white
    ("watermark", "jpeg", "  ", "invalid background color:   "),  # given text must parse, blank too
    ("upscale", "webp", "nope", "invalid background color: nope"),
    ("mosaic", "jpeg", "nope", "invalid background color: nope"),
    ("mosaic", "png", "nope", "mosaic-png-alpha"),  # only a JPEG reads it
    ("outline", "jpeg", "nope", "outline-jpeg-alpha"),  # white when it does not parse
]


@pytest.mark.parametrize("tool,fmt,bg,want", BAD_BACKGROUND, ids=[f"{t}-{f}-{b!r}" for t, f, b, _ in BAD_BACKGROUND])
def test_each_tool_keeps_its_rule_for_a_bad_background(invoke, tmp_path, models, tool, fmt, bg, want):
    src = alpha_source(tmp_path / "src.png")
    out = str(tmp_path / f"out.{fmt}")
    runner, build = TOOLS[tool]
    status, lines, _ = runner(invoke, build(fmt, src, out, bg))
    last = lines[-1]
    if want in SUMS:
        assert written_sum(out, answer_of(lines)) == SUMS[want]
        return
    error = last.get("error") or (last["ok"][0].get("error") if isinstance(last.get("ok"), list) else None)
    assert error == want, last
    assert not pathlib.Path(out).exists()

MOCKUP_CASES = [(fmt, mode) for fmt in FORMATS for mode in ("solid", "transparent")]


@pytest.mark.parametrize("fmt,mode", MOCKUP_CASES, ids=[f"mockup-{f}-{m}" for f, m in MOCKUP_CASES])
def test_the_mockup_bytes_are_unchanged(invoke, server, tmp_path, fmt, mode):
    assert invoke.run("mockup_sync_catalog")[0] == 0
    background = {"mode": "solid", "solidColor": "#3366CC"} if mode == "solid" else {"mode": "transparent"}
    out = str(tmp_path / f"out.{fmt}")
    request = {"input": alpha_source(tmp_path / "shot.png"), "output": out, "format": fmt, "quality": 80,
               "config": config(background=background)}
    status, lines, err = invoke.run("mockup_export", json.dumps({"request": request}))
    assert status == 0, (lines, err)
    got = written_sum(out, answer_of(lines))
    if os.environ.get("VELMORA_PRINT_OUTPUT_SUMS"):
        print(f'\n    "mockup-{fmt}-{mode}": "{got}",')
    else:
        assert got == SUMS[f"mockup-{fmt}-{mode}"]

SUMS = {
    "convert-jpeg-opaque": "e829d738538c9863cd5e2b7ba011a4a9e2b6fa0786e26a80987f7bcbdada0796",
    "convert-jpeg-opaque-bg": "e829d738538c9863cd5e2b7ba011a4a9e2b6fa0786e26a80987f7bcbdada0796",
    "convert-jpeg-alpha": "af2ff9717031320fb345d4474be30efb751fb17d060bac9d53c4f1601659b649",
    "convert-jpeg-alpha-bg": "4d14736f240e5a8e2c5fcb1ea377c8875947dc230e009ee8485d5ffb87b8cb9b",
    "convert-png-opaque": "b1b402dc4715be53a8159cbd11499dfe7adb83d26c6e5b6be313e62697ffb90b",
    "convert-png-opaque-bg": "b1b402dc4715be53a8159cbd11499dfe7adb83d26c6e5b6be313e62697ffb90b",
    "convert-png-alpha": "ed7b08511f8a250a2df5749fe551d5a91e1a83239ab075cb9cb7182f1a9fa50b",
    "convert-png-alpha-bg": "ed7b08511f8a250a2df5749fe551d5a91e1a83239ab075cb9cb7182f1a9fa50b",
    "convert-webp-opaque": "8e19283bfaad3b0b51af7bf0b358a1da99d17aa0fc40a0fd2c709823cbb07531",
    "convert-webp-opaque-bg": "8e19283bfaad3b0b51af7bf0b358a1da99d17aa0fc40a0fd2c709823cbb07531",
    "convert-webp-alpha": "b278c841ef5921c1f788bde48ff58e1206190c5f80ef032ebae96468124ef5d9",
    "convert-webp-alpha-bg": "b278c841ef5921c1f788bde48ff58e1206190c5f80ef032ebae96468124ef5d9",
    "rotate-jpeg-opaque": "a7895d3e5417c695ae596b2a4df813dfe017aacc5868dd70c2ed1edf2824bb72",
    "rotate-jpeg-opaque-bg": "a7895d3e5417c695ae596b2a4df813dfe017aacc5868dd70c2ed1edf2824bb72",
    "rotate-jpeg-alpha": "e6ea3f8ebd75a2156a68be0696d26a33058a0b3501467fed63cbf66346b493f5",
    "rotate-jpeg-alpha-bg": "ec0c1721d6dd7a5f8bedfff743e6ba7503404fa1acdb0c3e9ae39ceaa953f698",
    "rotate-png-opaque": "93dbb39ea618f2ebadc107a7b7772032cd9aa68a82b72d53a749b1f2591cb3e0",
    "rotate-png-opaque-bg": "93dbb39ea618f2ebadc107a7b7772032cd9aa68a82b72d53a749b1f2591cb3e0",
    "rotate-png-alpha": "4b10a2c10260501527a210bb32227ec445394c2c5a974e8611eb24ab6161c14e",
    "rotate-png-alpha-bg": "4b10a2c10260501527a210bb32227ec445394c2c5a974e8611eb24ab6161c14e",
    "rotate-webp-opaque": "c3a03ffc7e3d30ba2740c17516ec4afa1fc3db29f157ac33edd19a0ccdb95cde",
    "rotate-webp-opaque-bg": "c3a03ffc7e3d30ba2740c17516ec4afa1fc3db29f157ac33edd19a0ccdb95cde",
    "rotate-webp-alpha": "2326c77e96bdc4467d3798a653d9a686f12541481ee1c416dc88fa6dd63fa0c3",
    "rotate-webp-alpha-bg": "2326c77e96bdc4467d3798a653d9a686f12541481ee1c416dc88fa6dd63fa0c3",
    "resize-jpeg-opaque": "88931af03327c17f25fcb7fd5c122451644ab70a02b52176d42dfd4b7c194d8e",
    "resize-jpeg-opaque-bg": "88931af03327c17f25fcb7fd5c122451644ab70a02b52176d42dfd4b7c194d8e",
    "resize-jpeg-alpha": "fd444d1eaef07689a30e55e21cd6bc351ae1b4bb5f82cde3abee8b47b8fc80f8",
    "resize-jpeg-alpha-bg": "6f0193460c9f514cda7d275bbcb77c8c37608f65fb76b2bf196b39b499a04eab",
    "resize-png-opaque": "ea3b3017f4c476493a30af647777b68cd180d86bf4ec44d2f522cbcad615d6e6",
    "resize-png-opaque-bg": "ea3b3017f4c476493a30af647777b68cd180d86bf4ec44d2f522cbcad615d6e6",
    "resize-png-alpha": "9763c3e3ae5a63ed652c0ef4015968fbc1b1bb9646e3da543dda85ee4cef6361",
    "resize-png-alpha-bg": "9763c3e3ae5a63ed652c0ef4015968fbc1b1bb9646e3da543dda85ee4cef6361",
    "resize-webp-opaque": "ef554fd5457c048bf7afc02c79108864828f79d389ececff6960b41ad797e620",
    "resize-webp-opaque-bg": "ef554fd5457c048bf7afc02c79108864828f79d389ececff6960b41ad797e620",
    "resize-webp-alpha": "1d9b2a797cd7f91d099ac36fdd30ce95955b17075a4cdb5a94e2227d2cf0fc6b",
    "resize-webp-alpha-bg": "1d9b2a797cd7f91d099ac36fdd30ce95955b17075a4cdb5a94e2227d2cf0fc6b",
    "watermark-jpeg-opaque": "e829d738538c9863cd5e2b7ba011a4a9e2b6fa0786e26a80987f7bcbdada0796",
    "watermark-jpeg-opaque-bg": "e829d738538c9863cd5e2b7ba011a4a9e2b6fa0786e26a80987f7bcbdada0796",
    "watermark-jpeg-alpha": "af2ff9717031320fb345d4474be30efb751fb17d060bac9d53c4f1601659b649",
    "watermark-jpeg-alpha-bg": "4d14736f240e5a8e2c5fcb1ea377c8875947dc230e009ee8485d5ffb87b8cb9b",
    "watermark-png-opaque": "b1b402dc4715be53a8159cbd11499dfe7adb83d26c6e5b6be313e62697ffb90b",
    "watermark-png-opaque-bg": "b1b402dc4715be53a8159cbd11499dfe7adb83d26c6e5b6be313e62697ffb90b",
    "watermark-png-alpha": "ed7b08511f8a250a2df5749fe551d5a91e1a83239ab075cb9cb7182f1a9fa50b",
    "watermark-png-alpha-bg": "ed7b08511f8a250a2df5749fe551d5a91e1a83239ab075cb9cb7182f1a9fa50b",
    "watermark-webp-opaque": "8e19283bfaad3b0b51af7bf0b358a1da99d17aa0fc40a0fd2c709823cbb07531",
    "watermark-webp-opaque-bg": "8e19283bfaad3b0b51af7bf0b358a1da99d17aa0fc40a0fd2c709823cbb07531",
    "watermark-webp-alpha": "b278c841ef5921c1f788bde48ff58e1206190c5f80ef032ebae96468124ef5d9",
    "watermark-webp-alpha-bg": "b278c841ef5921c1f788bde48ff58e1206190c5f80ef032ebae96468124ef5d9",
    "mosaic-jpeg-opaque": "e829d738538c9863cd5e2b7ba011a4a9e2b6fa0786e26a80987f7bcbdada0796",
    "mosaic-jpeg-opaque-bg": "e829d738538c9863cd5e2b7ba011a4a9e2b6fa0786e26a80987f7bcbdada0796",
    "mosaic-jpeg-alpha": "af2ff9717031320fb345d4474be30efb751fb17d060bac9d53c4f1601659b649",
    "mosaic-jpeg-alpha-bg": "4d14736f240e5a8e2c5fcb1ea377c8875947dc230e009ee8485d5ffb87b8cb9b",
    "mosaic-png-opaque": "b1b402dc4715be53a8159cbd11499dfe7adb83d26c6e5b6be313e62697ffb90b",
    "mosaic-png-opaque-bg": "b1b402dc4715be53a8159cbd11499dfe7adb83d26c6e5b6be313e62697ffb90b",
    "mosaic-png-alpha": "ed7b08511f8a250a2df5749fe551d5a91e1a83239ab075cb9cb7182f1a9fa50b",
    "mosaic-png-alpha-bg": "ed7b08511f8a250a2df5749fe551d5a91e1a83239ab075cb9cb7182f1a9fa50b",
    "mosaic-webp-opaque": "8e19283bfaad3b0b51af7bf0b358a1da99d17aa0fc40a0fd2c709823cbb07531",
    "mosaic-webp-opaque-bg": "8e19283bfaad3b0b51af7bf0b358a1da99d17aa0fc40a0fd2c709823cbb07531",
    "mosaic-webp-alpha": "b278c841ef5921c1f788bde48ff58e1206190c5f80ef032ebae96468124ef5d9",
    "mosaic-webp-alpha-bg": "b278c841ef5921c1f788bde48ff58e1206190c5f80ef032ebae96468124ef5d9",
    "outline-jpeg-opaque": "cb4f900fbce4fffe27ba77a2a79e99f97987b22cefca071a5ab66793f9238eea",
    "outline-jpeg-opaque-bg": "b0efbab6cd53c87fb04c53f275fb3576b5d809379a01f7d19689dffe9b952875",
    "outline-jpeg-alpha": "a84080f805a808c3e808b91e74e14ad337e8a771f38a8e935f8a2e1c3ce613d6",
    "outline-jpeg-alpha-bg": "97367c359db14dfdf153255a8f871b931b022141fe655d42f1586da29450efc8",
    "outline-png-opaque": "42da567895601e3ec8143c5be160774fa0f36cafca2e2c6073b7f43b64d11df2",
    "outline-png-opaque-bg": "1b2f55eed705f45462ef39146c4441a70104fe38d2954957fd3602e3fcf419dd",
    "outline-png-alpha": "97f58f22f6603a28e1224b21861a735fba0b5e6140bde7c4f92f830420430ee7",
    "outline-png-alpha-bg": "984642b726f4eb2a83e0e1f4871540193dedaa2e56269bed763474a7916b2cd3",
    "outline-webp-opaque": "6f26f9ca708ff04747c248c87a981c13b76c52788f089d213bcdc58230bb6478",
    "outline-webp-opaque-bg": "504c4c494e9825989115ce378d80bd29ff9943f40499091fc1714a6b163e605e",
    "outline-webp-alpha": "eeda3e5fa36803ea88f558b9456de88e2e1201f40dbbf5bb5928c4be38a49224",
    "outline-webp-alpha-bg": "fd0b04bce07edf17599f42e5398ce72a0c108acf4d562316bc675262754f9220",
    "upscale-jpeg-opaque": "ea0895deb8e5b553014de75d7310f326641cdd0c8836d64466c7973d7fa23daa",
    "upscale-jpeg-opaque-bg": "ea0895deb8e5b553014de75d7310f326641cdd0c8836d64466c7973d7fa23daa",
    "upscale-jpeg-alpha": "76bf14e5e8f7fc2fd4727af1942ba16d3463dcf0b174afce2227f0aad2ec8913",
    "upscale-jpeg-alpha-bg": "fe6d1ad88984aa97c8eefacde32080f4bb57c6f309e39cf541df11632d487331",
    "upscale-png-opaque": "80928d2af0755f3d832a08528f8310ceacf6f8d944bceb8c4238667487fa9a9a",
    "upscale-png-opaque-bg": "80928d2af0755f3d832a08528f8310ceacf6f8d944bceb8c4238667487fa9a9a",
    "upscale-png-alpha": "85361e0641f5bbda2ea61e9430dea7d188be130f95469eaddcca4bc270a3b7a6",
    "upscale-png-alpha-bg": "85361e0641f5bbda2ea61e9430dea7d188be130f95469eaddcca4bc270a3b7a6",
    "upscale-webp-opaque": "9c5dca2f91cf7d9a6640df1840614ce7b469eb5d227f2a36acb0f1c3fc7f31fd",
    "upscale-webp-opaque-bg": "9c5dca2f91cf7d9a6640df1840614ce7b469eb5d227f2a36acb0f1c3fc7f31fd",
    "upscale-webp-alpha": "93358e9465685f3b3c1f6b4ddb3b1e07efd08ebe89665896a1b56e0dab707908",
    "upscale-webp-alpha-bg": "93358e9465685f3b3c1f6b4ddb3b1e07efd08ebe89665896a1b56e0dab707908",
    "whitebg-jpeg-opaque": "6491491f5397dd031ba5705f72e2f4e6bded5faa98225839c031b1bfca9f6a5a",
    "whitebg-jpeg-opaque-bg": "96be810dbf6f70a119b68971f1e83846d07b86508da9daac64b41fec21942b29",
    "whitebg-jpeg-alpha": "496a407a501925f7135f17bedf800882da923d667715aa1f9e4200701c6941ed",
    "whitebg-jpeg-alpha-bg": "99ba537ad33f5cb4ebc6dfbcfec68f7b5aed01034201fca4cbbbfd58b35bdfb6",
    "whitebg-png-opaque": "c1a2a331dcff284ae4d7f9e1830ec9de1a7c0e044f5785b224ca3464a49ffc17",
    "whitebg-png-opaque-bg": "1a83e19742a563329e4e4dc146d12502f7364c2f72fd3a16227b0f130e16e0f0",
    "whitebg-png-alpha": "5b9522ce14b2c11aa460983b5e3e7fe0cb01172b7a481d2d0740a6998ba04340",
    "whitebg-png-alpha-bg": "8e007774ec351f15bcda61857dee48ec53f4bd07cc82fca07a151da80d9cc2f4",
    "whitebg-webp-opaque": "6a92d508895f4ce41c5de95883506b472be8227cff43342e40966073485a4025",
    "whitebg-webp-opaque-bg": "c7e3138cb2302cac1a915c28fb7d4a9ebd8abede2b647adf41a37e6ab23eeb6e",
    "whitebg-webp-alpha": "da8c569db0ae8ed7a7ab887b66709c25e5f09e084de5d463f85f41186e95f7dd",
    "whitebg-webp-alpha-bg": "220cefe45dd46328fa2b1c31dc741d441914731deadb480599450f335e1a4ed5",
    "split-jpeg-opaque": "9c4c085f40fb0298f487b45c2f430e97186eff4e5e1e35ac8529f0945436b927",
    "split-jpeg-opaque-bg": "9c4c085f40fb0298f487b45c2f430e97186eff4e5e1e35ac8529f0945436b927",
    "split-jpeg-alpha": "aa2950d3f2dfff2f40ca9ecc32b2c701b47a635e4b477ae07fd7130d7446f217",
    "split-jpeg-alpha-bg": "1728a2ba5f29f992e5e55109591a71fff2995b359046304b7cd8d8a974fbbadd",
    "split-png-opaque": "80c77a59d84ec847bbdff03e43ba61049331cb53325d967e11ae2546ebf27344",
    "split-png-opaque-bg": "80c77a59d84ec847bbdff03e43ba61049331cb53325d967e11ae2546ebf27344",
    "split-png-alpha": "1af252bd250baf0c8aa56037878f899041cf9ef090ee7deb7c1dc31784b37750",
    "split-png-alpha-bg": "1af252bd250baf0c8aa56037878f899041cf9ef090ee7deb7c1dc31784b37750",
    "split-webp-opaque": "40ba7a05200760bae6e94147218fab1168c0a7956f664a7e52b7ac23f938ae1a",
    "split-webp-opaque-bg": "40ba7a05200760bae6e94147218fab1168c0a7956f664a7e52b7ac23f938ae1a",
    "split-webp-alpha": "f467f797191f8c09f820c6ca0717fd56175c75dc6bb8f248cf0a82457175eecd",
    "split-webp-alpha-bg": "f467f797191f8c09f820c6ca0717fd56175c75dc6bb8f248cf0a82457175eecd",
    "stitch-jpeg-opaque": "8974a0e538d278ce1cd2ffafc8535dae5858e5e3f359f65e32a59c671785c66e",
    "stitch-jpeg-opaque-bg": "a109d0ddbf1bd3496ec86744c092dec39a1a9cb9ee76921de8ba4180c301547f",
    "stitch-jpeg-alpha": "a7827c4bbf8c3823c191a37c26037fde5937eb290e536a39f04a39ae77a4c101",
    "stitch-jpeg-alpha-bg": "a98d6b3e13934e21bf77d8c4b268a3ecd18dc554f7eb36ef7988d69439b2f544",
    "stitch-png-opaque": "2c990e86c2ece897b690187b34b63feb50b1470ff4c80405eb13dff5619e8ed5",
    "stitch-png-opaque-bg": "dcdfa69a5ca19615fcd87ab30c1b6cbddc4c2e0201593822e62668bb001b41fe",
    "stitch-png-alpha": "56f7d2fa2babbd41860c93c10ce71c2618e9ce7dd3fcea789dd7ea3da4a641e1",
    "stitch-png-alpha-bg": "bf1cc5e95611f4cba3776550a2f72d2412e426b6c7412f7d516a439360e9787a",
    "stitch-webp-opaque": "683765885e3c0965a8e0b805d40d504505a4adda2839a5b950222c3ba2c41ccd",
    "stitch-webp-opaque-bg": "ef5324e803bc39923d8b8494f47de542598e0c845cf44638d2dc8ada2ee7d184",
    "stitch-webp-alpha": "28295cace352745c9eaa91490683e8f5d5b5853221f4d63a8526808ea68a425f",
    "stitch-webp-alpha-bg": "a7db4feb580096e17ca845afcdc5713aac81704fd0814c5520b339d67922ac2a",
    "pipeline-jpeg-opaque": "5c0f88715df75733cfec4f4ac95992c295f43bfd6272b3f15b2d3d78946cc733",
    "pipeline-jpeg-opaque-bg": "5c0f88715df75733cfec4f4ac95992c295f43bfd6272b3f15b2d3d78946cc733",
    "pipeline-jpeg-alpha": "25c212a70a3886ee64c328eb93af715c695a1d13c4a5ffe801378f6c99e0338f",
    "pipeline-jpeg-alpha-bg": "9ceba4c84814583e73cf556ae6ede7187f8c331efec03e3218668c64564009f9",
    "pipeline-png-opaque": "3460b3c321a23f09ae1ce116002df846199126b6cec20b58a5a58f32af8c8007",
    "pipeline-png-opaque-bg": "3460b3c321a23f09ae1ce116002df846199126b6cec20b58a5a58f32af8c8007",
    "pipeline-png-alpha": "f579d2ee367757a430863240c368e7fb2fb1823fef6b01a0b7408d3310b7e68f",
    "pipeline-png-alpha-bg": "f579d2ee367757a430863240c368e7fb2fb1823fef6b01a0b7408d3310b7e68f",
    "pipeline-webp-opaque": "4111bbd10c1aa67e0be14458f2fc809edb9a34fdb1d6ff110a34623701e95b83",
    "pipeline-webp-opaque-bg": "4111bbd10c1aa67e0be14458f2fc809edb9a34fdb1d6ff110a34623701e95b83",
    "pipeline-webp-alpha": "c7c7eedd9191612a3f23536776c1f8dbf193be475bb39a3ecb879354ccab7a9b",
    "pipeline-webp-alpha-bg": "c7c7eedd9191612a3f23536776c1f8dbf193be475bb39a3ecb879354ccab7a9b",
    "gif-jpeg-opaque": "5d3a56608b64c0bc9ba696f195edc68ac86bc158cca252456f57599d35b6c9c7",
    "gif-jpeg-alpha": "8a5152cea31d8a6a2193376b232bc6beca88bbe833572ed5d94033f9540ede3b",
    "gif-png-opaque": "045ade326d54bf249b2ca7c70b18af3ccdd3065e1d368af1f823e84e04480ffd",
    "gif-png-alpha": "34b9ac0d8e504efdb00b1b8d422fd54f2f6ee5eee238c8c6f52160eb99952413",
    "gif-webp-opaque": "e7c7c52c60c6e571c0759ff47867ca5268154cb6a58a97fbad097c2e639204e1",
    "gif-webp-alpha": "184b8f6df5601314ad722beab526576b9510cef0cd98ee39ae88b291e2edc0fa",
    "cutout-jpeg-opaque": "3aa2aa3f5bf39352f51d89390dfac6ca90503572c22e6df6cba79b50feedf50a",
    "cutout-jpeg-opaque-bg": "f805e90ebb1f69db37f7015ec7eef98bf6da28d67bfb4c296a263b7bf18bcd1b",
    "cutout-jpeg-alpha": "441539ede7d781b3f15ea227b8a47f1eaa9b90e635709b44847e2f072f61dd4a",
    "cutout-jpeg-alpha-bg": "03412e7f353273b527f4261fb84065d4ea1a4f79359defaf42a5cca45691a54f",
    "cutout-png-opaque": "228ef090d7b5554a6c333dd1936cfda209b033d64d69e7e86d9c692d36d0f57f",
    "cutout-png-opaque-bg": "f5660fa0ce4f522557774c9946aaa0c92d238620af0ae602539ac565a53b01f0",
    "cutout-png-alpha": "29c208889f36664abe7bc325ed5eda2f22213208dba0e16f6b082864a7ff929e",
    "cutout-png-alpha-bg": "14199779b0e7f3607c367843e181db5e62dbee57bd8ec490acb2aa9b98479a17",
    "cutout-webp-opaque": "f13f1f66c5d999a10c48c9652fe9bda6b7eef80697e65a22799bac4b8fc3ca72",
    "cutout-webp-opaque-bg": "f4fe9a467837a40192884b22a8e2a5433ece80d43f84164bd59dc2ef21a3d15b",
    "cutout-webp-alpha": "5bb11fc756d15d0c1a805dab4956be5a136ed3b95a04dff31995b2a2078dc90b",
    "cutout-webp-alpha-bg": "da17f324e14c1a3be3dc61f9fc35bb5af0b2eef08875d79ff7b1759b6f3a04c5",
    "eraser-jpeg-opaque": "e829d738538c9863cd5e2b7ba011a4a9e2b6fa0786e26a80987f7bcbdada0796",
    "eraser-jpeg-alpha": "af2ff9717031320fb345d4474be30efb751fb17d060bac9d53c4f1601659b649",
    "eraser-png-opaque": "b1b402dc4715be53a8159cbd11499dfe7adb83d26c6e5b6be313e62697ffb90b",
    "eraser-png-alpha": "ed7b08511f8a250a2df5749fe551d5a91e1a83239ab075cb9cb7182f1a9fa50b",
    "eraser-webp-opaque": "8e19283bfaad3b0b51af7bf0b358a1da99d17aa0fc40a0fd2c709823cbb07531",
    "eraser-webp-alpha": "b278c841ef5921c1f788bde48ff58e1206190c5f80ef032ebae96468124ef5d9",
    "mockup-jpeg-solid": "fb44322a915b614fb90a5b273692e73b556014032202419fc3b340414e6817ce",
    "mockup-jpeg-transparent": "4e5ce6dd22b0040b92b48fc795747273fe2c92654e4f58fb09939b1d0459c50e",
    "mockup-png-solid": "3d5f18f776694ec232d1b4e47025fe9df3b838a5683dcd161515d7be5a67df1b",
    "mockup-png-transparent": "4e5ce6dd22b0040b92b48fc795747273fe2c92654e4f58fb09939b1d0459c50e",
    "mockup-webp-solid": "3a23f03284e77af402557b2b9271c4c32ed6a9c54b40bdf3f770cbe6295a4723",
    "mockup-webp-transparent": "4e5ce6dd22b0040b92b48fc795747273fe2c92654e4f58fb09939b1d0459c50e",
    "compress-jpeg-opaque": "e829d738538c9863cd5e2b7ba011a4a9e2b6fa0786e26a80987f7bcbdada0796",
    "compress-jpeg-alpha": "af2ff9717031320fb345d4474be30efb751fb17d060bac9d53c4f1601659b649",
    "compress-png-opaque": "b1b402dc4715be53a8159cbd11499dfe7adb83d26c6e5b6be313e62697ffb90b",
    "compress-png-alpha": "7e50956280246cf807d1e5e857d237deda3e9d476e7695743d401ec778bad251",
    "compress-webp-opaque": "8e19283bfaad3b0b51af7bf0b358a1da99d17aa0fc40a0fd2c709823cbb07531",
    "compress-webp-alpha": "b278c841ef5921c1f788bde48ff58e1206190c5f80ef032ebae96468124ef5d9",
}
