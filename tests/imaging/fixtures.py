"""Writes the imaging test fixtures and their reference decodes with Pillow, the independent reader.

Usage: fixtures.py OUT_DIR. OUT_DIR may already hold p3.icc and adobe-rgb.icc (written by the C++
tests); images embedding them are made when they are there. Each reference is NAME.rgba (raw 8-bit
RGBA rows) with NAME.json ({"width", "height"}), as Pillow decodes the file, upright.
"""
import io
import json
import pathlib
import struct
import sys
import zlib

import numpy
from PIL import Image, ImageCms, ImageOps

out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)


def reference(name, image):
    image = image.convert("RGBA")
    (out / f"{name}.rgba").write_bytes(image.tobytes())
    (out / f"{name}.json").write_text(json.dumps({"width": image.width, "height": image.height}))


def photo(w, h):
    """A small picture with no symmetry, so any wrong turn or mirror shows."""
    im = Image.new("RGB", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = (x * 255 // (w - 1), y * 255 // (h - 1), 255 if x < w // 3 and y < h // 3 else 40)
    return im


# The transform that undoes each orientation: stored = INVERSE[o](upright).
INVERSE = {
    1: None,
    2: Image.Transpose.FLIP_LEFT_RIGHT,
    3: Image.Transpose.ROTATE_180,
    4: Image.Transpose.FLIP_TOP_BOTTOM,
    5: Image.Transpose.TRANSPOSE,
    6: Image.Transpose.ROTATE_90,   # counter-clockwise; the reader turns it back clockwise
    7: Image.Transpose.TRANSVERSE,
    8: Image.Transpose.ROTATE_270,
}

upright = photo(48, 32)
for o, inverse in INVERSE.items():
    stored = upright.transpose(inverse) if inverse is not None else upright.copy()
    exif = Image.Exif()
    exif[0x0112] = o
    stored.save(out / f"orient-{o}.jpg", quality=95, subsampling=0, exif=exif.tobytes())
    stored.save(out / f"orient-{o}.tif", tiffinfo={274: o})
    # JPEG: Pillow's decode turned upright by Pillow. TIFF is lossless: the upright picture itself
    # (Pillow 9.4's exif_transpose leaves TIFF orientations 5 to 8 unturned).
    turned = ImageOps.exif_transpose(Image.open(out / f"orient-{o}.jpg"))
    assert turned.size == upright.size, (o, turned.size)
    reference(f"orient-{o}.jpg", turned)
    reference(f"orient-{o}.tif", upright)

# CMYK JPEG: Pillow writes Adobe-style inverted CMYK with an Adobe marker.
cmyk = Image.new("CMYK", (24, 16))
cpx = cmyk.load()
for y in range(16):
    for x in range(24):
        cpx[x, y] = (x * 10, y * 15, (x + y) * 6, (x * y) % 90)
cmyk.save(out / "cmyk.jpg", quality=95)
reference("cmyk.jpg", Image.open(out / "cmyk.jpg").convert("RGB"))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


# 16-bit RGB PNG, written by hand (Pillow writes 16-bit only for grey); the reference scales each
# sample to 8 bits with rounding.
w16, h16 = 20, 10
raw, ref16 = b"", bytearray()
for y in range(h16):
    raw += b"\0"
    for x in range(w16):
        s = ((x * 3300 + y * 17) % 65536, (y * 6500 + 1) % 65536, (x * y * 331) % 65536)
        raw += struct.pack(">HHH", *s)
        ref16 += bytes(round(v * 255 / 65535) for v in s) + b"\xff"
(out / "rgb16.png").write_bytes(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w16, h16, 16, 2, 0, 0, 0))
                                + png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))
(out / "rgb16.png.rgba").write_bytes(bytes(ref16))
(out / "rgb16.png.json").write_text(json.dumps({"width": w16, "height": h16}))

# Palette PNG with a tRNS chunk (some entries partly and fully transparent).
pal = Image.new("P", (16, 8))
pal.putpalette([v for i in range(16) for v in (i * 16, 255 - i * 16, (i * 40) % 256)])
ppx = pal.load()
for y in range(8):
    for x in range(16):
        ppx[x, y] = (x + y) % 16
pal.save(out / "palette.png", transparency=bytes([0, 64, 128, 255] * 4))
reference("palette.png", Image.open(out / "palette.png"))

# Animated WebP (lossless, so the first frame is exact) and animated GIF, three frames each.
frames = [Image.new("RGBA", (12, 10), c) for c in ((255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 255))]
frames[0].putpixel((3, 4), (10, 20, 30, 0))
frames[0].save(out / "anim.webp", save_all=True, append_images=frames[1:], lossless=True, duration=100)
reference("anim.webp", Image.open(out / "anim.webp"))
gif_frames = [photo(14, 9).convert("P", palette=Image.Palette.ADAPTIVE) for _ in range(3)]
gif_frames[0].save(out / "anim.gif", save_all=True, append_images=gif_frames[1:], duration=100, loop=0)
reference("anim.gif", Image.open(out / "anim.gif"))

# A three-page TIFF, and a JPEG-compressed TIFF (libtiff decodes it with the system libjpeg).
photo(16, 12).save(out / "pages.tif", save_all=True, append_images=[photo(8, 8), photo(4, 4)])
photo(32, 24).save(out / "jpeg.tif", compression="jpeg")
reference("jpeg.tif", Image.open(out / "jpeg.tif"))



def tiff_rgba(width, height, samples, extra):
    """A one-strip uncompressed RGBA TIFF; `extra` is ExtraSamples (1 associated, 2 unassociated)."""
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 4, None), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, None), (277, 3, 1, 4), (278, 3, 1, height), (279, 4, 1, len(samples)), (284, 3, 1, 1),
               (338, 3, 1, extra)]
    ifd_at = 8
    bits_at = ifd_at + 2 + 12 * len(entries) + 4
    data_at = bits_at + 8
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_at
        elif tag == 273:
            value = data_at
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3 and count == 1
                                                        else struct.pack("<I", value))
    return b"II*\0" + struct.pack("<I", ifd_at) + ifd + b"\0\0\0\0" + struct.pack("<4H", 8, 8, 8, 8) + bytes(samples)


# TIFF with associated (premultiplied) alpha, and with unassociated alpha.
rgba = Image.new("RGBA", (8, 4))
for x in range(8):
    for y in range(4):
        rgba.putpixel((x, y), (200, 100, 50, x * 36))
premultiplied = bytearray()
for r, g, b, a in rgba.getdata():
    premultiplied += bytes((r * a + 127) // 255 for r in (r, g, b)) + bytes([a])
(out / "assoc-alpha.tif").write_bytes(tiff_rgba(8, 4, premultiplied, 1))
reference("assoc-alpha.tif", Image.open(out / "assoc-alpha.tif"))
rgba.save(out / "unassoc-alpha.tif")
reference("unassoc-alpha.tif", Image.open(out / "unassoc-alpha.tif"))

# Wide-gamut and sRGB-tagged photos: the raw stored values and Pillow's own conversion to sRGB.
srgb = ImageCms.createProfile("sRGB")
wide = photo(24, 16)
for name in ("p3", "adobe-rgb"):
    icc = out / f"{name}.icc"
    if not icc.exists():
        continue
    wide.save(out / f"{name}.png", icc_profile=icc.read_bytes())
    wide.save(out / f"{name}.jpg", icc_profile=icc.read_bytes(), quality=95, subsampling=0)
    for ext in ("png", "jpg"):
        decoded = Image.open(out / f"{name}.{ext}")
        reference(f"{name}.{ext}.raw", decoded)
        source = ImageCms.ImageCmsProfile(io.BytesIO(icc.read_bytes()))
        reference(f"{name}.{ext}.srgb", ImageCms.profileToProfile(decoded, source, ImageCms.ImageCmsProfile(srgb),
                                                                  renderingIntent=ImageCms.Intent.PERCEPTUAL))
wide.save(out / "srgb-tagged.png", icc_profile=ImageCms.ImageCmsProfile(srgb).tobytes())

# Not an image at all, under an image's name.
(out / "text.png").write_text("this is not an image\n")


def scene(w, h):
    """A smooth picture with a marked corner (top left) and an off-centre bar, so thumbnails can
    be compared to Pillow's own reduction and any wrong turn or mirror shows."""
    from PIL import ImageDraw
    r = Image.linear_gradient("L").rotate(90).resize((w, h))
    g = Image.linear_gradient("L").resize((w, h))
    b = Image.radial_gradient("L").resize((w, h))
    im = Image.merge("RGB", (r, g, b))
    draw = ImageDraw.Draw(im)
    draw.rectangle([0, 0, w // 4, h // 4], fill=(250, 250, 30))
    draw.rectangle([w // 2, h // 3, w // 2 + w // 10, h - h // 6], fill=(20, 40, 200))
    return im


def stored_for(upright, orientation):
    inverse = INVERSE[orientation]
    return upright.transpose(inverse) if inverse is not None else upright.copy()


def with_orientation(o):
    exif = Image.Exif()
    exif[0x0112] = o
    return exif.tobytes()


def interlaced_png(image):
    """An 8-bit RGB Adam7 PNG (Pillow writes none): each pass's rows, filter type 0."""
    w, h = image.size
    px = numpy.asarray(image)
    raw = bytearray()
    for x0, y0, dx, dy in [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]:
        for row in px[y0::dy, x0::dx]:
            if row.size:
                raw += b"\0" + row.tobytes()
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 1))
            + png_chunk(b"IDAT", zlib.compress(bytes(raw))) + png_chunk(b"IEND", b""))


def tiled_tiff(image, tile):
    """An uncompressed RGB TIFF in tile × tile tiles, edge tiles padded (Pillow writes strips)."""
    w, h = image.size
    across, down = -(-w // tile), -(-h // tile)
    px = numpy.zeros((down * tile, across * tile, 3), numpy.uint8)
    px[:h, :w] = numpy.asarray(image)
    tiles = [px[ty * tile:(ty + 1) * tile, tx * tile:(tx + 1) * tile].tobytes() for ty in range(down) for tx in range(across)]
    count = len(tiles)
    entries = [(256, 3, 1, w), (257, 3, 1, h), (258, 3, 3, "bits"), (259, 3, 1, 1), (262, 3, 1, 2), (277, 3, 1, 3),
               (284, 3, 1, 1), (322, 3, 1, tile), (323, 3, 1, tile), (324, 4, count, "offsets"),
               (325, 4, count, "counts")]
    ifd_at = 8
    bits_at = ifd_at + 2 + 12 * len(entries) + 4
    offsets_at = bits_at + 6
    counts_at = offsets_at + 4 * count
    data_at = counts_at + 4 * count
    ifd = struct.pack("<H", len(entries))
    for tag, kind, n, value in entries:
        value = {"bits": bits_at, "offsets": offsets_at, "counts": counts_at}.get(value, value)
        ifd += struct.pack("<HHI", tag, kind, n) + (struct.pack("<HH", value, 0) if kind == 3 and n == 1
                                                    else struct.pack("<I", value))
    offsets = [data_at + i * len(tiles[0]) for i in range(count)]
    return (b"II*\0" + struct.pack("<I", ifd_at) + ifd + b"\0\0\0\0" + struct.pack("<3H", 8, 8, 8)
            + struct.pack(f"<{count}I", *offsets) + struct.pack(f"<{count}I", *[len(t) for t in tiles]) + b"".join(tiles))


# Thumbnail sources: larger than the default edge, in every format and layout the reduced
# decoders take apart (TIFF in strips, PNG interlaced, 16-bit, CMYK, alpha).
photo_scene = scene(1200, 800)
photo_scene.save(out / "thumb.jpg", quality=92)
stored_for(photo_scene, 6).save(out / "thumb-rot6.jpg", quality=92, exif=with_orientation(6))
stored_for(scene(300, 200), 6).save(out / "small-rot6.jpg", quality=92, exif=with_orientation(6))
photo_scene.save(out / "thumb.png")
(out / "thumb-interlaced.png").write_bytes(interlaced_png(photo_scene))
grey16 = Image.linear_gradient("L").resize((600, 400)).point(lambda v: v * 257, "I").convert("I;16")
grey16.save(out / "thumb-grey16.png")
photo_scene.convert("CMYK").save(out / "thumb-cmyk.jpg", quality=95)
photo_scene.save(out / "thumb.webp", quality=90, method=0)
photo_scene.save(out / "thumb.tif", compression="tiff_lzw")  # strips of 18 rows: the last one short
(out / "thumb-tiled.tif").write_bytes(tiled_tiff(photo_scene, 64))  # edge tiles partly outside
see_through = photo_scene.convert("RGBA")
see_through.putalpha(Image.linear_gradient("L").resize(photo_scene.size))
see_through.save(out / "thumb-alpha.png")
see_through.save(out / "thumb-alpha.webp", quality=90, method=0)
scene(300, 200).save(out / "small.png")
small_alpha = scene(300, 200).convert("RGBA")
small_alpha.putpixel((5, 5), (0, 0, 0, 0))
small_alpha.save(out / "small-alpha.png")
scene(300, 200).save(out / "small.webp", quality=90)
(out / "anim.GIF").write_bytes((out / "anim.gif").read_bytes())

# Files whose metadata lies past their first 64 KiB: later TIFF pages and animation frames.
grain = [Image.effect_noise((200, 200), 80).convert("RGB") for _ in range(3)]
grain[0].save(out / "pages-big.tif", save_all=True, append_images=grain[1:])
grain[0].save(out / "anim-big.webp", save_all=True, append_images=grain[1:], lossless=True, quality=0, method=0)
