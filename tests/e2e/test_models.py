"""The model commands through velmora-invoke, downloads against an HTTP server on 127.0.0.1."""
import hashlib
import http.server
import json
import os
import threading

import pytest

MODEL_KEYS = ["id", "toolId", "bundleId", "bundleName", "name", "fileName", "url", "sizeBytes", "sha256",
              "required", "license", "author", "installed", "installedBytes", "localPath", "downloading"]
LAMA = "eraser-big-lama-fp16w"


class ModelServer:
    """Serves a fixed body under /models/, 404 for names listed in `missing`; records each request."""

    def __init__(self, body, missing=()):
        self.body, self.missing, self.requests = body, set(missing), []
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                outer.requests.append({"path": self.path, "headers": dict(self.headers)})
                name = self.path.rsplit("/", 1)[-1]
                if name in outer.missing:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Length", str(len(outer.body)))
                self.end_headers()
                self.wfile.write(outer.body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def base(self):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


@pytest.fixture
def server():
    s = ModelServer(os.urandom(200_000), missing=["lama-fp16w.onnx"])
    yield s
    s.close()


def models_dir(invoke):
    return os.path.join(invoke.env["XDG_DATA_HOME"], "app.velmora.desktop", "models")


def answer(lines):
    return lines[-1]


def progress(lines):
    return [l["payload"] for l in lines if l.get("event") == "velmora://model-download-progress"]


def test_list_models_reports_the_catalog_with_every_key(invoke, server):
    invoke.env["VELMORA_MODELS_URL"] = server.base
    status, lines, _ = invoke.run("list_models")
    assert status == 0
    models = answer(lines)["ok"]
    assert [m["id"] for m in models] == [
        "upscale-nomos-webphoto-realplksr-fp16", "remove-bg-birefnet-lite-fp16",
        "cutout-sam2.1-hiera-small-encoder-fp16", "cutout-sam2.1-hiera-small-decoder",
        "cutout-vitmatte-small-distinctions-646-fp16", LAMA]
    for m in models:
        assert list(m) == MODEL_KEYS
        assert m["url"] == f"{server.base}/models/{m['fileName']}"
        assert not m["installed"] and m["localPath"] is None and not m["downloading"]
    assert models[0]["bundleId"] is None and models[2]["bundleName"] == "SAM 2.1 + ViTMatte"
    assert not os.path.exists(models_dir(invoke)), "listing creates nothing"


def test_a_download_is_verified_before_it_gets_its_name(invoke, server):
    invoke.env["VELMORA_MODELS_URL"] = server.base
    status, lines, _ = invoke.run("download_model", json.dumps({"modelId": "remove-bg-birefnet-lite-fp16"}))
    assert status == 1
    error = answer(lines)["error"]
    # the served bytes are not the real model, so the compiled-in digest cannot match
    assert error.startswith("SHA-256 verification failed (expected ")
    assert error.endswith(f", got {hashlib.sha256(server.body).hexdigest()})")
    events = progress(lines)
    assert [e["phase"] for e in events][0] == "downloading"
    assert [e["phase"] for e in events][-2:] == ["verifying", "error"]
    assert events[-2]["downloadedBytes"] == events[-2]["totalBytes"] == len(server.body)
    assert events[-1] == {"modelId": "remove-bg-birefnet-lite-fp16", "downloadedBytes": 0, "totalBytes": 92539636,
                          "percent": 0.0, "phase": "error", "error": error}
    assert server.requests[0]["path"] == "/models/birefnet-lite-fp16-opset19.onnx"
    assert server.requests[0]["headers"]["User-Agent"] == "Velmora/1.0.5"
    assert os.listdir(models_dir(invoke)) == [], "neither the model nor a partial file is left"


def test_a_missing_file_on_the_server(invoke, server):
    invoke.env["VELMORA_MODELS_URL"] = server.base
    status, lines, _ = invoke.run("download_model", json.dumps({"modelId": LAMA}))
    assert (status, answer(lines)) == (1, {"error": "server returned HTTP 404"})
    assert [e["phase"] for e in progress(lines)] == ["error"]


@pytest.mark.parametrize("command", ["download_model", "delete_model"])
@pytest.mark.parametrize("model_id", ["Eraser-big-lama-fp16w", " eraser-big-lama-fp16w", ""])
def test_identifiers_match_exactly(invoke, command, model_id):
    status, lines, _ = invoke.run(command, json.dumps({"modelId": model_id}))
    assert (status, lines) == (1, [{"error": f"Unknown model id: {model_id}"}])


def test_delete_and_the_directory_commands(invoke):
    status, lines, _ = invoke.run("models_dir")
    assert (status, answer(lines)) == (0, {"ok": models_dir(invoke)})
    os.makedirs(models_dir(invoke))
    with open(os.path.join(models_dir(invoke), "lama-fp16w.onnx"), "wb") as f:
        f.write(b"weights")
    status, lines, _ = invoke.run("list_models")
    lama = answer(lines)["ok"][-1]
    assert (lama["installed"], lama["installedBytes"]) == (True, 7)
    assert lama["localPath"] == os.path.join(models_dir(invoke), "lama-fp16w.onnx")

    status, lines, _ = invoke.run("delete_model", json.dumps({"modelId": LAMA}))
    assert status == 0 and answer(lines)["ok"]["installed"] is False
    assert os.listdir(models_dir(invoke)) == []
    status, lines, _ = invoke.run("cancel_model_download", json.dumps({"modelId": LAMA}))
    assert (status, answer(lines)) == (0, {"ok": False})
