"""Photo-like test images for the benchmarks, made here (no downloads): smooth large-scale
shading, mid-frequency texture, sharp edges and sensor noise, saved as a camera would (JPEG
quality 92, 4:2:0).

- `photo(w, h)` makes one picture;
- `save_photo(image, path, orientation=1)` writes it as a camera JPEG, with an EXIF orientation;
- `photo_set(folder, count, sizes)` writes `count` distinct photos cycling through `sizes`
  (a few base pictures, each file marked differently, every fourth one stored for orientation 6).
"""
import random

from PIL import Image, ImageDraw, ImageFilter


def photo(w, h):
    base = Image.effect_mandelbrot((w // 8, h // 8), (-0.75, -0.2, -0.65, -0.12), 200).resize((w, h), Image.BICUBIC)
    texture = Image.effect_noise((w // 4, h // 4), 60).resize((w, h), Image.BICUBIC)
    grain = Image.effect_noise((w, h), 12)
    r = Image.blend(base, texture, 0.35)
    g = Image.blend(Image.linear_gradient("L").resize((w, h)), texture, 0.25)
    b = Image.blend(Image.radial_gradient("L").resize((w, h)), base, 0.5)
    img = Image.merge("RGB", (r, g, b)).filter(ImageFilter.GaussianBlur(1.2))
    draw = ImageDraw.Draw(img)
    for i in range(60):
        x, y = (i * 7919) % w, (i * 104729) % h
        draw.rectangle([x, y, x + w // 12, y + h // 20], outline=(250 - i * 3, 30 + i * 2, 90), width=6)
    return Image.merge("RGB", [Image.blend(c, grain, 0.06) for c in img.split()])


def save_photo(image, path, orientation=1):
    exif = Image.Exif()
    if orientation != 1:
        exif[0x0112] = orientation
    image.save(path, quality=92, subsampling=2, exif=exif.tobytes())


def photo_set(folder, count, sizes):
    bases = {size: photo(*size) for size in sizes}
    paths = []
    for i in range(count):
        size = sizes[i % len(sizes)]
        img = bases[size].copy()
        rng = random.Random(i)
        draw = ImageDraw.Draw(img)
        w, h = size
        for _ in range(12):
            x, y = rng.randrange(w), rng.randrange(h)
            colour = tuple(rng.randrange(256) for _ in range(3))
            draw.ellipse([x, y, x + rng.randrange(w // 20, w // 5), y + rng.randrange(h // 20, h // 5)], fill=colour)
        orientation = 6 if i % 4 == 3 else 1
        stored = img.transpose(Image.Transpose.ROTATE_90) if orientation == 6 else img
        path = folder / f"photo-{i:03d}-{w}x{h}.jpg"
        save_photo(stored, path, orientation)
        paths.append(path)
    return paths
