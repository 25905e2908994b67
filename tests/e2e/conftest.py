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
