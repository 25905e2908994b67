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


# Face-free real photographs from the same Debian package, as backgrounds for the pasted-face set.
BACKGROUNDS = ("coffee.png", "rocket.jpg", "brick.png", "grass.png", "gravel.png", "motorcycle_left.png",
               "hubble_deep_field.jpg", "coins.png")
SET_SIZES = ((2400, 1600), (1600, 2000), (3000, 2000), (2000, 1500))


def backgrounds(cache=ROOT / "build" / "bench-data" / "backgrounds"):
    """Paths of BACKGROUNDS, taken out of python3-skimage's package file once (nothing installed)."""
    import shutil
    import subprocess
    import tempfile
    cache = pathlib.Path(cache)
    if not all((cache / n).is_file() for n in BACKGROUNDS):
        with tempfile.TemporaryDirectory() as work:
            subprocess.run(["apt-get", "download", "python3-skimage"], cwd=work, check=True, capture_output=True)
            deb = next(pathlib.Path(work).glob("python3-skimage_*.deb"))
            subprocess.run(["dpkg-deb", "-x", str(deb), f"{work}/x"], check=True)
            cache.mkdir(parents=True, exist_ok=True)
            for n in BACKGROUNDS:
                shutil.copy(next(pathlib.Path(work, "x").rglob(f"data/{n}")), cache / n)
    return [cache / n for n in BACKGROUNDS]


def pasted_set(count=16, seed=61, smallest=12, largest=800):
    """[(image, [true face boxes])]: `count` real backgrounds scaled to camera sizes, each with 3-5
    astronaut faces of heights drawn log-evenly from `smallest` to `largest` pixels, turned by up to
    ±20 degrees and blended in with a soft oval, apart from one another."""
    import math
    from PIL import Image, ImageDraw, ImageFilter
    rng = random.Random(seed)
    portrait = Image.open(ASTRONAUT).convert("RGB").crop(CROP)
    oval = Image.new("L", portrait.size, 0)
    fx, fy = FACE[0] - CROP[0], FACE[1] - CROP[1]
    ImageDraw.Draw(oval).ellipse([fx - 0.35 * FACE[2], fy - 0.45 * FACE[3], fx + 1.35 * FACE[2], fy + 1.4 * FACE[3]],
                                 fill=255)
    oval = oval.filter(ImageFilter.GaussianBlur(8))
    out = []
    paths = backgrounds()
    for n in range(count):
        w, h = SET_SIZES[n % len(SET_SIZES)]
        scene = Image.open(paths[n % len(paths)]).convert("RGB").resize((w, h), Image.BICUBIC)
        if n >= len(paths):
            scene = scene.transpose(Image.FLIP_LEFT_RIGHT)
        taken, boxes = [], []
        for _ in range(rng.randint(3, 5)):
            for _attempt in range(200):
                face_px = math.exp(rng.uniform(math.log(smallest), math.log(largest)))
                roll = rng.uniform(-20, 20)
                k = face_px / FACE[3]
                side = max(1, round(portrait.width * k))
                if side + 2 > min(w, h):
                    continue
                ox, oy = rng.randint(0, w - side), rng.randint(0, h - side)
                if all(ox + side <= a or a + s <= ox or oy + side <= b or b + s <= oy for a, b, s in taken):
                    break
            else:
                continue
            kernel = Image.LANCZOS if k < 1 else Image.BICUBIC
            face = portrait.resize((side, side), kernel).rotate(roll, Image.BICUBIC)
            mask = oval.resize((side, side), kernel).rotate(roll, Image.BICUBIC)
            scene.paste(face, (ox, oy), mask)
            taken.append((ox, oy, side))
            # The face's centre turns about the crop's centre; its upright box keeps its size.
            cx, cy = (fx + FACE[2] / 2) * k - side / 2, (fy + FACE[3] / 2) * k - side / 2
            t = math.radians(roll)  # PIL turns counter-clockwise on screen
            rx, ry = cx * math.cos(t) + cy * math.sin(t), -cx * math.sin(t) + cy * math.cos(t)
            fw, fh = FACE[2] * k, FACE[3] * k
            boxes.append((ox + side / 2 + rx - fw / 2, oy + side / 2 + ry - fh / 2, fw, fh))
        out.append((scene, boxes))
    return out
