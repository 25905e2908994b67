"""The desktop commands headless: without a display they answer their own texts, and programs they
start get their argument vector as it is (a stand-in xdg-open records it)."""
import json
import pathlib


def fake_xdg_open(tmp_path, env, status=0):
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir(exist_ok=True)
    log = tmp_path / "xdg-open.log"
    script = bin_dir / "xdg-open"
    script.write_text(f"#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '{log}'; done\nexit {status}\n")
    script.chmod(0o755)
    env["PATH"] = f"{bin_dir}:{env['PATH']}"
    return log


def test_desktop_commands_without_a_display(invoke, tmp_path):
    invoke.env.pop("DISPLAY", None)
    invoke.env.pop("WAYLAND_DISPLAY", None)
    log = fake_xdg_open(tmp_path, invoke.env)
    status, lines, _ = invoke.run("copy_image", '{"path": "/tmp/x.png"}')
    assert (status, lines) == (1, [{"error": "cannot copy image: no display is available"}])

    status, lines, _ = invoke.run("open_external_url", '{"url": " https://velmora.app/a b"}')
    assert lines == [{"error": "URL contains invalid whitespace or control characters"}]
    for refused in ["file:///etc/passwd", "javascript:alert(1)", "-https://velmora.app"]:
        assert invoke.run("open_external_url", f'{{"url": "{refused}"}}')[1] == [
            {"error": "only http://, https://, and mailto: URLs are allowed"}]
    assert not log.exists(), "nothing was launched for a refused address"

    assert invoke.run("open_external_url", '{"url": "  https://velmora.app/?q=a;b&c=$(x)  "}')[1] == [{"ok": None}]
    photo = tmp_path / "album" / "it's \"here\".png"
    photo.parent.mkdir()
    photo.write_bytes(b"x")
    assert invoke.run("reveal_in_finder", json.dumps({"path": str(photo)}))[1] == [{"ok": None}]
    assert log.read_text().splitlines() == ["https://velmora.app/?q=a;b&c=$(x)", str(photo.parent)]


def test_theme_word_is_written_normalised(invoke, tmp_path):
    assert invoke.run("set_window_theme", '{"theme": "Dark"}')[1] == [{"ok": None}]
    theme = pathlib.Path(invoke.env["XDG_CONFIG_HOME"]) / "app.velmora.desktop" / "window-theme"
    assert theme.read_bytes() == b"system"
    assert invoke.run("set_window_theme", '{"theme": "dark"}')[1] == [{"ok": None}]
    assert theme.read_bytes() == b"dark"
