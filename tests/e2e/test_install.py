"""`cmake --install` into a fresh prefix: both executables, the desktop entry, icons, metainfo."""
import configparser
import json
import pathlib
import shutil
import subprocess

import pytest

from test_removebg import install_model, square

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


@pytest.fixture(scope="module")
def prefix(invoke_bin, tmp_path_factory):
    build = pathlib.Path(invoke_bin).resolve().parents[1]
    if not (build / "cmake_install.cmake").exists() or not (build / "bin" / "velmora").exists():
        pytest.skip("needs the CMake build tree with the window application")
    prefix = tmp_path_factory.mktemp("install") / "prefix"
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], check=True, capture_output=True)
    return prefix


def test_install_puts_everything_where_a_desktop_finds_it(prefix, env, tmp_path):

    share = prefix / "share"
    app_id = "app.velmora.desktop"
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(share / "applications" / f"{app_id}.desktop")
    assert entry["Desktop Entry"]["Exec"] == "velmora"
    assert entry["Desktop Entry"]["Icon"] == app_id
    for size in ICON_SIZES:
        icon = share / "icons" / "hicolor" / f"{size}x{size}" / "apps" / f"{app_id}.png"
        assert icon.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n", icon
    assert (share / "icons" / "hicolor" / "scalable" / "apps" / f"{app_id}.svg").exists()
    metainfo = (share / "metainfo" / f"{app_id}.metainfo.xml").read_text()
    assert f"<id>{app_id}</id>" in metainfo and f"{app_id}.desktop</launchable>" in metainfo
    if shutil.which("appstreamcli"):
        subprocess.run(["appstreamcli", "validate", "--no-net", str(share / "metainfo" / f"{app_id}.metainfo.xml")],
                       check=True, capture_output=True)

    licences = share / "doc" / "velmora"
    assert "Apache License" in (licences / "LICENSE-blazeface").read_text()
    assert "Attribution 4.0" in (licences / "LICENSE-GRAPHICS").read_text()

    # The installed runner works from its own place, with the inference library installed beside it.
    assert (prefix / "bin" / "velmora").exists()
    done = subprocess.run([str(prefix / "bin" / "velmora-invoke"), "app_info"], capture_output=True, text=True,
                          env=env, check=True, cwd=tmp_path)
    assert json.loads(done.stdout.splitlines()[-1])["ok"]["version"] == json.loads(
        (pathlib.Path(__file__).resolve().parents[2] / "config" / "app.json").read_text())["version"]


def test_only_the_ai_tools_open_the_inference_library(prefix, env, tmp_path):
    for exe in ("velmora", "velmora-invoke"):
        needed = subprocess.run(["readelf", "-d", str(prefix / "bin" / exe)], capture_output=True, text=True,
                                check=True).stdout
        assert "libonnxruntime" not in needed, exe
    install_model(env)
    src = square(tmp_path / "a.png")

    def run(binary, *argv):
        done = subprocess.run([str(binary), *argv], capture_output=True, text=True, env=env, cwd=tmp_path, timeout=60)
        return json.loads(done.stdout.splitlines()[-1])

    request = json.dumps({"requests": [{"input": src, "output": str(tmp_path / "out.png")}]})
    item = run(prefix / "bin" / "velmora-invoke", "remove_bg_images", request)["ok"][0]
    assert item["error"] is None and item["outcome"]["provider"] == "CPU"

    # A runner without the private library folder beside it: the AI tools say why, the rest works.
    alone = tmp_path / "alone" / "bin"
    alone.mkdir(parents=True)
    shutil.copy(prefix / "bin" / "velmora-invoke", alone)
    (tmp_path / "libonnxruntime.so.1").write_bytes(b"not a library")  # the working directory is never searched
    assert run(alone / "velmora-invoke", "app_info")["ok"]["os"] == "linux"
    item = run(alone / "velmora-invoke", "remove_bg_images", request.replace("out.png", "out2.png"))["ok"][0]
    assert item["error"].startswith("cannot initialize ONNX Runtime: ") and "libonnxruntime.so.1" in item["error"]
    assert not (tmp_path / "out2.png").exists()
