"""The mockup commands through velmora-invoke: catalog, sync and assets against a server on 127.0.0.1
with manifests and WebP frames made here, then export and copy."""
import hashlib
import http.server
import io
import json
import os
import socket
import threading

import pytest
from PIL import Image



def webp(image):
    buf = io.BytesIO()
    image.save(buf, "WEBP", lossless=True)
    return buf.getvalue()


def make_frame():
    """A 60 x 100 device: a grey body with a transparent 40 x 80 screen at (10, 10)."""
    frame = Image.new("RGBA", (60, 100), (90, 90, 90, 255))
    for y in range(10, 90):
        for x in range(10, 50):
            frame.putpixel((x, y), (0, 0, 0, 0))
    mask = Image.new("L", (60, 100), 0)
    mask.paste(255, (10, 10, 50, 90))
    return webp(frame), webp(mask), webp(frame.resize((12, 20)))


def asset_ref(data, role, **override):
    digest = hashlib.sha256(data).hexdigest()
    ref = {"file": f"{digest[:12]}_{role}.webp", "sha256": digest, "sizeBytes": len(data)}
    ref.update(override)
    return ref


class CatalogServer:
    """Serves /device-frames/manifest.json and /device-frames/assets/*; counts requests per path.
    `mode` chooses the manifest answer; `bodies` maps asset names to (status, bytes, truncate)."""

    def __init__(self):
        self.requests = []
        self.mode = "etag"
        self.manifest = b""
        self.bodies = {}
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                outer.requests.append({"path": self.path, "headers": dict(self.headers)})
                if self.path == "/device-frames/manifest.json":
                    return self.manifest()
                name = self.path.rsplit("/", 1)[-1]
                status, body, truncate = outer.bodies.get(name, (404, b"", False))
                if status != 200:
                    self.send_error(status)
                    return
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body[: len(body) // 2] if truncate else body)
                if truncate:
                    self.wfile.flush()
                    self.connection.shutdown(socket.SHUT_RDWR)
                    self.close_connection = True

            def manifest(self):
                if outer.mode == "500":
                    self.send_error(500)
                    return
                if outer.mode == "etag" and self.headers.get("If-None-Match") == '"v1"':
                    self.send_response(304)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                self.send_response(200)
                if outer.mode == "etag":
                    self.send_header("ETag", '"v1"')
                self.send_header("Content-Length", str(len(outer.manifest)))
                self.end_headers()
                self.wfile.write(outer.manifest)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    @property
    def base(self):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}"

    def hits(self, suffix):
        return sum(1 for r in self.requests if r["path"].endswith(suffix))

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


@pytest.fixture
def server(invoke):
    s = CatalogServer()
    frame, mask, thumb = make_frame()
    refs = {"frame": asset_ref(frame, "frame"), "mask": asset_ref(mask, "mask"), "thumb": asset_ref(thumb, "thumb")}
    for role, data in (("frame", frame), ("mask", mask), ("thumb", thumb)):
        s.bodies[refs[role]["file"]] = (200, data, False)
    s.refs = refs
    s.manifest = json.dumps(manifest_doc(s.base, refs)).encode()
    invoke.env["VELMORA_MOCKUPS_URL"] = s.base
    yield s
    s.close()


def manifest_doc(base, refs, schema=1, extra_devices=()):
    variant = {"id": "grey", "displayName": "Grey", "orientation": "portrait", "hexColor": "#5A5A5A",
               "frameSize": {"width": 60, "height": 100}, "screen": {"x": 10, "y": 10, "width": 40, "height": 80},
               "safeInsets": {"top": 3}, "frame": refs["frame"], "mask": refs["mask"], "thumb": refs["thumb"],
               "futureKey": [1, 2]}
    device = {"id": "test-phone", "category": "phone", "brand": "Test", "displayName": "Test Phone",
              "variants": [variant]}
    return {"schemaVersion": schema, "manifestVersion": "2027.01.01.0000", "updatedAt": "2027-01-01T00:00:00Z",
            "assetsBaseUrl": f"{base}/device-frames/assets/", "categories": [{"id": "phone"}],
            "devices": [device, *extra_devices]}


def frames_dir(invoke):
    return os.path.join(invoke.env["XDG_DATA_HOME"], "app.velmora.desktop", "device-frames")


def ok(invoke, command, args=None):
    status, lines, err = invoke.run(command, json.dumps(args or {}))
    assert status == 0, (lines, err)
    return lines[-1]["ok"], [l for l in lines if "event" in l]


def error(invoke, command, args):
    status, lines, _ = invoke.run(command, json.dumps(args))
    assert status == 1, lines
    return lines[-1]["error"]


def test_fresh_catalog_is_the_snapshot_and_touches_nothing(invoke):
    catalog, _ = ok(invoke, "mockup_get_catalog")
    manifest = catalog["manifest"]
    assert catalog["source"] == "snapshot"
    assert len(manifest["devices"]) == 14 and sum(len(d["variants"]) for d in manifest["devices"]) == 40
    assert [c["id"] for c in manifest["categories"]] == ["phone", "tablet", "laptop", "browser"]
    assert catalog["cachedVariantKeys"] == [] and catalog["cacheBytes"] == 0
    assert catalog["lastCheckedAtMs"] is None and catalog["cacheDir"] == frames_dir(invoke)
    assert not os.path.exists(frames_dir(invoke))
    masks = {v["mask"]["file"] for d in manifest["devices"] for v in d["variants"]}
    assert len(masks) == 17
    duo_open = next(d for d in manifest["devices"] if d["id"] == "apple-iphone-duo-open")
    assert duo_open["rotatable"] is False
    assert "rotatable" not in manifest["devices"][0] and manifest["devices"][0]["minAppVersion"] is None


def test_sync_stores_uses_etag_and_skips_within_a_day(invoke, server):
    answer, events = ok(invoke, "mockup_sync_catalog")
    assert answer["status"] == "updated" and answer["error"] is None
    assert answer["catalog"]["source"] == "cached"
    assert events == [{"event": "velmora://mockup-catalog-updated",
                       "payload": {"manifestVersion": "2027.01.01.0000", "updatedAt": "2027-01-01T00:00:00Z",
                                   "deviceCount": 1}}]
    meta = json.load(open(os.path.join(frames_dir(invoke), "manifest.meta.json")))
    assert list(meta) == ["etag", "lastCheckedAtMs", "lastUpdatedAtMs", "manifestVersion"]
    assert meta["etag"] == '"v1"'
    # Stored as received: the unknown key survives on disk.
    assert "futureKey" in open(os.path.join(frames_dir(invoke), "manifest.json")).read()

    answer, _ = ok(invoke, "mockup_sync_catalog")
    assert answer["status"] == "skippedTtl" and server.hits("manifest.json") == 1

    answer, events = ok(invoke, "mockup_sync_catalog", {"force": True})
    assert answer["status"] == "notModified" and events == []
    assert server.requests[-1]["headers"]["If-None-Match"] == '"v1"'


@pytest.mark.parametrize("mode, doc_schema, message", [
    ("500", 1, "Device catalog server returned HTTP 500 Internal Server Error"),
    ("etag", 2, "Remote device catalog schema v2 requires a newer Velmora version"),
])
def test_sync_failures_fall_back_offline_and_leave_the_disk(invoke, server, mode, doc_schema, message):
    server.mode = mode
    server.manifest = json.dumps(manifest_doc(server.base, server.refs, schema=doc_schema)).encode()
    answer, events = ok(invoke, "mockup_sync_catalog")
    assert answer["status"] == "offlineFallback" and answer["error"] == message and events == []
    assert answer["catalog"]["source"] == "snapshot"
    assert not os.path.exists(os.path.join(frames_dir(invoke), "manifest.meta.json"))


def test_sync_without_etag_stores_null_and_invalid_json_is_refused(invoke, server):
    server.mode = "plain"
    answer, _ = ok(invoke, "mockup_sync_catalog")
    assert answer["status"] == "updated"
    assert json.load(open(os.path.join(frames_dir(invoke), "manifest.meta.json")))["etag"] is None
    server.manifest = b'{"schemaVersion": 1}'
    answer, _ = ok(invoke, "mockup_sync_catalog", {"force": True})
    assert answer["status"] == "offlineFallback"
    assert answer["error"].startswith("Invalid remote device catalog JSON: missing field `manifestVersion`")


def test_stored_etag_with_a_line_break_is_never_sent(invoke, server):
    ok(invoke, "mockup_sync_catalog")
    meta_path = os.path.join(frames_dir(invoke), "manifest.meta.json")
    meta = json.load(open(meta_path))
    meta["etag"] = '"v1"\r\nX-Injected: 1'
    meta["lastCheckedAtMs"] = 0
    json.dump(meta, open(meta_path, "w"))
    answer, _ = ok(invoke, "mockup_sync_catalog")
    assert answer["status"] == "offlineFallback"
    assert answer["error"] == "Network error while syncing device catalog: invalid header value"
    assert server.hits("manifest.json") == 1


def test_assets_download_once_verify_and_report_cached(invoke, server):
    ok(invoke, "mockup_sync_catalog")
    args = {"deviceId": "test-phone", "variantId": "grey", "includeThumbOnly": True}
    thumb_only, _ = ok(invoke, "mockup_ensure_device_assets", args)
    assert thumb_only["framePath"] is None and thumb_only["maskPath"] is None and not thumb_only["cached"]
    assert server.hits("_thumb.webp") == 1 and server.hits("_frame.webp") == 0

    args["includeThumbOnly"] = False
    full, _ = ok(invoke, "mockup_ensure_device_assets", args)
    assert not full["cached"] and os.path.basename(full["maskPath"]) == server.refs["mask"]["file"]
    assert server.hits("_thumb.webp") == 1 and server.hits("_frame.webp") == 1
    again, _ = ok(invoke, "mockup_ensure_device_assets", args)
    assert again["cached"] and len(server.requests) == 4

    catalog, _ = ok(invoke, "mockup_get_catalog")
    assert catalog["cachedVariantKeys"] == ["test-phone/grey"] == catalog["cachedThumbKeys"]
    assert not [f for f in os.listdir(os.path.join(frames_dir(invoke), "assets")) if f.endswith(".part")]


@pytest.mark.parametrize("fault, message", [
    ("wrong-digest", "SHA-256 verification failed for {file} (expected {expected}, got {got})"),
    ("404", "Failed downloading device asset {file} (HTTP 404 Not Found)"),
    ("truncated", "Network interrupted while downloading {file}: "),
])
def test_asset_faults_leave_no_file(invoke, server, fault, message):
    name = server.refs["mask"]["file"]
    status, body, _ = server.bodies[name]
    got = hashlib.sha256(b"other bytes").hexdigest()
    if fault == "wrong-digest":
        server.bodies[name] = (200, b"other bytes", False)
    elif fault == "404":
        server.bodies[name] = (404, b"", False)
    else:
        server.bodies[name] = (200, body, True)
    ok(invoke, "mockup_sync_catalog")
    text = error(invoke, "mockup_ensure_device_assets", {"deviceId": "test-phone", "variantId": "grey"})
    assert text.startswith(message.format(file=name, expected=server.refs["mask"]["sha256"], got=got))
    assets = os.listdir(os.path.join(frames_dir(invoke), "assets"))
    assert name not in assets and name + ".part" not in assets


def test_unknown_device_and_variant(invoke, server):
    ok(invoke, "mockup_sync_catalog")
    assert error(invoke, "mockup_ensure_device_assets", {"deviceId": "nope", "variantId": "grey"}) == \
        "Unknown device id: nope"
    assert error(invoke, "mockup_ensure_device_assets", {"deviceId": "test-phone", "variantId": "red"}) == \
        "Unknown variant 'red' for device 'test-phone'"


def test_clear_cache_unused_then_all(invoke, server):
    ok(invoke, "mockup_sync_catalog")
    ok(invoke, "mockup_ensure_device_assets", {"deviceId": "test-phone", "variantId": "grey"})
    assets = os.path.join(frames_dir(invoke), "assets")
    with open(os.path.join(assets, "orphan_frame.webp"), "wb") as f:
        f.write(b"x" * 10)
    cleared, _ = ok(invoke, "mockup_clear_cache", {"unusedOnly": True})
    assert cleared["removedFiles"] == 1 and cleared["freedBytes"] == 10 and cleared["remainingBytes"] > 0
    cleared, _ = ok(invoke, "mockup_clear_cache")
    assert cleared["removedFiles"] == 3 and cleared["remainingBytes"] == 0


def screenshot(path, size=(40, 80), colour=(20, 160, 90, 255)):
    Image.new("RGBA", size, colour).save(path)
    return str(path)


def config(**extra):
    base = {"device": {"kind": "raster", "deviceId": "test-phone", "variantId": "grey"},
            "deviceScale": 1.0, "shadow": {"preset": "none"}, "background": {"mode": "solid", "solidColor": "#FF0000"}}
    base.update(extra)
    return base


def test_export_draws_the_screen_into_the_frame(invoke, server, tmp_path):
    ok(invoke, "mockup_sync_catalog")
    shot = screenshot(tmp_path / "shot.png")
    out = tmp_path / "out.png"
    result, _ = ok(invoke, "mockup_export", {"request": {"input": shot, "output": str(out), "format": "png",
                                                          "config": config()}})
    assert list(result) == ["input", "output", "sourceFormat", "outputFormat", "width", "height", "bytesIn",
                            "bytesOut", "elapsedMs"]
    assert (result["width"], result["height"], result["outputFormat"]) == (1920, 1440, "png")
    image = Image.open(out).convert("RGBA")
    # Device 1.0 x min(1920/60, 1440/100) = 14.4: 864 x 1440, centred at x 528.
    assert image.getpixel((10, 10)) == (255, 0, 0, 255)
    assert image.getpixel((960, 720)) == (20, 160, 90, 255)      # screen
    assert image.getpixel((528 + 40, 720)) == (90, 90, 90, 255)  # body beside the screen


def test_export_never_replaces_an_input(invoke, server, tmp_path):
    ok(invoke, "mockup_sync_catalog")
    shot = screenshot(tmp_path / "shot.png")
    other = screenshot(tmp_path / "other.png")
    backdrop = screenshot(tmp_path / "backdrop.png", (20, 20))
    request = {"input": shot, "output": shot, "format": "png", "overwrite": True, "config": config()}
    assert error(invoke, "mockup_export", {"request": request}) == "Refusing to overwrite the original screenshot in place"
    slot = {"input": other, "device": {"kind": "procedural", "shell": "card-plain"}}
    request.update(output=other, slots=[slot])
    assert error(invoke, "mockup_export", {"request": request}) == "Refusing to overwrite an input screenshot in place"
    request.update(output=backdrop, slots=None,
                   config=config(background={"mode": "image", "imagePath": backdrop}))
    assert error(invoke, "mockup_export", {"request": request}) == "Refusing to overwrite the background image in place"


def test_export_names_a_free_file_and_transparent_forces_png(invoke, tmp_path):
    shot = screenshot(tmp_path / "shot.png")
    out = tmp_path / "out.jpg"
    out.write_bytes(b"taken")
    request = {"input": shot, "output": str(out), "format": "jpeg", "quality": 5,
               "config": {"device": {"kind": "procedural", "shell": "safari-dark"}, "background": {"mode": "transparent"}}}
    result, _ = ok(invoke, "mockup_export", {"request": request})
    assert result["output"] == str(tmp_path / "out-2.jpg") and result["outputFormat"] == "png"
    assert open(result["output"], "rb").read(8) == b"\x89PNG\r\n\x1a\n"
    assert out.read_bytes() == b"taken"


def test_request_reading_errors(invoke, tmp_path):
    shot = screenshot(tmp_path / "shot.png")
    base = {"input": shot, "output": str(tmp_path / "o.png"), "format": "png"}
    cases = [
        ({"config": {}}, "missing field `device`"),
        ({"config": {"device": {"kind": "raster", "deviceId": "x"}}}, "missing field `variantId`"),
        ({"config": {"device": {"kind": "procedural", "shell": "card-plain"}, "exportScale": 256}}, "invalid value"),
        ({"config": {"device": {"kind": "procedural", "shell": "card-plain"}, "canvasPreset": "16:10"}},
         "unknown variant `16:10`"),
        ({"config": {"device": {"kind": "procedural", "shell": "card-plain"}, "slots": None}, "quality": 92.5},
         "invalid type"),
        ({"config": {"device": {"kind": "procedural", "shell": "card-plain"}},
          "slots": [{"input": "  ", "device": {"kind": "procedural", "shell": "card-plain"}}]},
         "All device slots must have a screenshot before exporting"),
    ]
    for extra, text in cases:
        assert text in error(invoke, "mockup_export", {"request": {**base, **extra}}), extra
    assert not os.path.exists(tmp_path / "o.png")


def test_paths_with_a_nul_are_refused(invoke, tmp_path):
    # A NUL would end the path early: "a\0b.png" must neither read "a" nor write a file named "a".
    shot = str(tmp_path / "a")
    Image.new("RGBA", (40, 80), (20, 160, 90, 255)).save(shot, format="PNG")
    backdrop = {"mode": "image", "imagePath": str(tmp_path / "a\u0000b.png")}
    procedural = {"device": {"kind": "procedural", "shell": "card-plain"}}
    base = {"input": shot, "output": str(tmp_path / "o.png"), "format": "png", "config": procedural}
    exports = [
        {"input": shot + "\u0000b.png"},
        {"output": str(tmp_path / "a\u0000b.png"), "overwrite": True},
        {"config": {**procedural, "background": backdrop}},
        {"config": {**procedural, "screenFit": "window", "screenBgSource": "custom", "screenBackground": backdrop}},
        {"slots": [{"input": shot + "\u0000b.png", **procedural}]},
    ]
    for extra in exports:
        text = error(invoke, "mockup_export", {"request": {**base, **extra}})
        assert text.endswith("expected a path without NUL characters"), (extra, text)
    for extra in ({"input": shot + "\u0000b.png"}, {"config": {**procedural, "background": backdrop}}):
        text = error(invoke, "mockup_copy", {"request": {"input": shot, "config": procedural, **extra}})
        assert text.endswith("expected a path without NUL characters"), (extra, text)
    assert sorted(os.listdir(tmp_path)) == ["a"]


def test_copy_without_display_says_so_and_leaves_no_file(invoke, tmp_path):
    shot = screenshot(tmp_path / "shot.png")
    request = {"input": shot, "config": {"device": {"kind": "procedural", "shell": "card-plain"}}}
    text = error(invoke, "mockup_copy", {"request": request})
    assert "no display" in text
    clip = os.path.join(invoke.env["XDG_CACHE_HOME"], "app.velmora.desktop", "mockup-clipboard")
    assert os.listdir(clip) == []


def test_unreadable_screenshots_and_backdrops_fail_without_waiting(invoke, tmp_path, unreadable_sources):
    shot = screenshot(tmp_path / "shot.png")
    for label, path, reason in unreadable_sources:
        request = {"input": str(path), "output": str(tmp_path / "o.png"), "format": "png",
                   "config": {"device": {"kind": "procedural", "shell": "card-plain"}}}
        assert error(invoke, "mockup_export", {"request": request}) == f"cannot read {path}: {reason}", label
        request["input"] = shot
        request["config"]["background"] = {"mode": "image", "imagePath": str(path)}
        assert error(invoke, "mockup_export", {"request": request}) == f"cannot read background image {path}: {reason}", label
    assert not os.path.exists(tmp_path / "o.png")
