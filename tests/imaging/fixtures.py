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
