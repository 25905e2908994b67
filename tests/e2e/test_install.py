"""`cmake --install` into a fresh prefix: both executables, the desktop entry, icons, metainfo."""
import configparser
import json
import pathlib
import shutil
import subprocess

import pytest

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def test_install_puts_everything_where_a_desktop_finds_it(invoke_bin, env, tmp_path):
    build = pathlib.Path(invoke_bin).resolve().parents[1]
    if not (build / "cmake_install.cmake").exists() or not (build / "bin" / "velmora").exists():
        pytest.skip("needs the CMake build tree with the window application")
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], check=True, capture_output=True)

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

    # The installed runner works from its own place, with the inference library installed beside it.
    assert (prefix / "bin" / "velmora").exists()
    done = subprocess.run([str(prefix / "bin" / "velmora-invoke"), "app_info"], capture_output=True, text=True,
                          env=env, check=True, cwd=tmp_path)
    assert json.loads(done.stdout.splitlines()[-1])["ok"]["version"] == json.loads(
        (pathlib.Path(__file__).resolve().parents[2] / "config" / "app.json").read_text())["version"]
