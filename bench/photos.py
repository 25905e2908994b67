"""Photo-like test images for the benchmarks: smooth large-scale shading, mid-frequency texture,
sharp edges and sensor noise, saved as a camera would (JPEG quality 92, 4:2:0). No downloads.

- `photo(width, height, seed)` makes one picture, `make_photo` and `make_photos` write them;
- `photo_set(folder, count, sizes)` writes `count` distinct camera files cycling through `sizes`
  quickly: a base picture per size, each file marked differently on it, every fourth one stored
  turned with EXIF orientation 6 (as cameras held upright store them).
"""
import pathlib
import random


def photo(width, height, seed=0):
    from PIL import Image, ImageDraw, ImageFilter
    w, h = width, height
    dx = (seed % 7) * 0.01
    base = Image.effect_mandelbrot((w // 8, h // 8), (-0.75 + dx, -0.2, -0.65 + dx, -0.12), 200).resize((w, h), Image.BICUBIC)
    texture = Image.effect_noise((w // 4, h // 4), 60).resize((w, h), Image.BICUBIC)
    grain = Image.effect_noise((w, h), 12)
    r = Image.blend(base, texture, 0.35)
    g = Image.blend(Image.linear_gradient("L").resize((w, h)), texture, 0.25)
    b = Image.blend(Image.radial_gradient("L").resize((w, h)), base, 0.5)
    img = Image.merge("RGB", (r, g, b)).filter(ImageFilter.GaussianBlur(1.2))
    draw = ImageDraw.Draw(img)
    for i in range(60):
        x, y = (i * 7919 + seed * 131) % w, (i * 104729 + seed * 977) % h
        draw.rectangle([x, y, x + w // 12, y + h // 20], outline=(250 - i * 3, 30 + i * 2, 90), width=6)
    return Image.merge("RGB", [Image.blend(c, grain, 0.06) for c in img.split()])


def make_photo(path, width, height, seed=0):
    img = photo(width, height, seed)
    path = pathlib.Path(path)
    if path.suffix.lower() == ".png":
        img.save(path)
    else:
        img.save(path, quality=92, subsampling=2)
    return path


def make_photos(folder, sizes, suffix=".jpg"):
    """One photo per (name, (width, height)) of sizes, in folder; returns their paths."""
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    return [make_photo(folder / f"{name}{suffix}", w, h, seed) for seed, (name, (w, h)) in enumerate(sizes.items())]


def photo_set(folder, count, sizes):
    from PIL import Image, ImageDraw
    bases = {size: photo(*size, seed) for seed, size in enumerate(sizes)}
    turned = Image.Exif()
    turned[0x0112] = 6
    paths = []
    for i in range(count):
        w, h = size = sizes[i % len(sizes)]
        img = bases[size].copy()
        rng = random.Random(i)
        draw = ImageDraw.Draw(img)
        for _ in range(12):
            x, y = rng.randrange(w), rng.randrange(h)
            colour = tuple(rng.randrange(256) for _ in range(3))
            draw.ellipse([x, y, x + rng.randrange(w // 20, w // 5), y + rng.randrange(h // 20, h // 5)], fill=colour)
        path = pathlib.Path(folder) / f"photo-{i:03d}-{w}x{h}.jpg"
        if i % 4 == 3:
            img.transpose(Image.Transpose.ROTATE_90).save(path, quality=92, subsampling=2, exif=turned.tobytes())
        else:
            img.save(path, quality=92, subsampling=2)
        paths.append(path)
    return paths
