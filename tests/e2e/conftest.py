"""Black-box tests of velmora-invoke: the binary comes from VELMORA_INVOKE or the default build."""
import json
import os
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def invoke_bin():
    path = pathlib.Path(os.environ.get("VELMORA_INVOKE", ROOT / "build" / "bin" / "velmora-invoke"))
    assert path.exists(), f"build velmora-invoke first ({path})"
    return str(path)


@pytest.fixture
def env(tmp_path):
    e = dict(os.environ)
    e["XDG_CONFIG_HOME"] = str(tmp_path / "config")
    e["XDG_DATA_HOME"] = str(tmp_path / "data")
    e["XDG_CACHE_HOME"] = str(tmp_path / "cache")
    e["VELMORA_INVOKE_TEST_COMMANDS"] = "1"
    return e


class Invoke:
    def __init__(self, binary, env):
        self.binary = binary
        self.env = env

    def run(self, *argv, input=None, timeout=60):
        """Runs once; returns (exit status, parsed stdout lines, stderr)."""
        p = subprocess.run([self.binary, *argv], input=input, capture_output=True, text=True,
                           env=self.env, timeout=timeout)
        lines = [json.loads(l) for l in p.stdout.splitlines() if l.strip()]
        return p.returncode, lines, p.stderr

    def session(self):
        return subprocess.Popen([self.binary, "--session"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=self.env, bufsize=1)


@pytest.fixture
def invoke(invoke_bin, env):
    return Invoke(invoke_bin, env)


@pytest.fixture
def unreadable_sources(tmp_path):
    """A folder, a FIFO without a writer, a character device and a sparse file one byte over the
    1 GiB read bound, each named like an image: (label, path, reason of "cannot read {path}: {reason}")."""
    folder = tmp_path / "folder.jpg"
    folder.mkdir()
    fifo = tmp_path / "pipe.jpg"
    os.mkfifo(fifo)
    big = tmp_path / "big.tif"
    with open(big, "wb") as f:
        f.write(b"II*\x00\xf0\xff\xff\x3f")  # the first directory far past any header read
        f.truncate((1 << 30) + 1)
    return [("directory", str(folder), "Is a directory"), ("FIFO", str(fifo), "not a regular file"),
            ("device", "/dev/zero", "not a regular file"), ("over-size", str(big), "the file is larger than 1 GiB")]
