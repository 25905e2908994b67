"""Scenes for the face detector's tests and benchmarks: the astronaut portrait's face (the
public-domain photo from Debian's python3-skimage data, fetched by tests/fixtures/faces/fetch.sh)
pasted at a chosen height onto a face-free photo-like background, with the face's true box."""
import pathlib
import random
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from photos import photo  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASTRONAUT = ROOT / "tests/fixtures/faces/generated/astronaut.png"
# The face in the 512 x 512 portrait, and the crop around it that is pasted (face at its middle).
FACE = (179.2, 82.0, 94.5, 94.5)
CROP = (132, 35, 320, 223)


def face_scene(face_px, seed=0, margin=1.3, min_side=640):
    """(image, true face box (x, y, w, h)) for a face `face_px` pixels high."""
    from PIL import Image
    portrait = Image.open(ASTRONAUT).convert("RGB").crop(CROP)
    k = face_px / FACE[3]
    side = max(1, round(portrait.width * k))
    face = portrait.resize((side, side), Image.LANCZOS if k < 1 else Image.BICUBIC)
    w = h = max(min_side, round(side * margin))
    scene = photo(w, h, seed)
    rng = random.Random(seed)
    ox, oy = rng.randint(0, w - side), rng.randint(0, h - side)
    scene.paste(face, (ox, oy))
    box = (ox + (FACE[0] - CROP[0]) * k, oy + (FACE[1] - CROP[1]) * k, FACE[2] * k, FACE[3] * k)
    return scene, box


def iou(a, b):
    ix = max(0.0, min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0]))
    iy = max(0.0, min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1]))
    inter = ix * iy
    union = a[2] * a[3] + b[2] * b[3] - inter
    return inter / union if union > 0 else 0.0
