"""Generated fixture models (tests/fixtures/models/generate.py) installed by their catalog file names."""
import pathlib
import shutil
import subprocess

ROOT = pathlib.Path(__file__).resolve().parents[2]
GENERATED = ROOT / "tests" / "fixtures" / "models" / "generated"


def install_fixture_model(env, name, as_name=None):
    """Copies the generated model `name` into the models directory of `env` as `as_name` (its own
    name by default), generating the fixtures first when it is missing; answers the installed path."""
    if not (GENERATED / name).exists():
        subprocess.run(["/usr/bin/python3", str(GENERATED.parent / "generate.py"), str(GENERATED)], check=True)
    d = pathlib.Path(env["XDG_DATA_HOME"]) / "app.velmora.desktop" / "models"
    d.mkdir(parents=True, exist_ok=True)
    target = d / (as_name or name)
    shutil.copy(GENERATED / name, target)
    return target
