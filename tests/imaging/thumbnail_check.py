"""Checks a thumbnail with Pillow, the independent reader: prints one JSON object with the
thumbnail's size and format, and the mean absolute difference (0 to 255, over premultiplied R, G,
B and A) between it and Pillow's own reduction of the source (opened, turned upright by its EXIF
orientation, reduced to the thumbnail's size by area averaging, Image.BOX): over the whole image
and over its worst row, where a seam or a misplaced band would show.

usage: thumbnail_check.py SOURCE THUMBNAIL [SOURCE THUMBNAIL ...]   (one JSON line per pair)
"""
import json
import sys

import numpy
from PIL import Image, ImageOps


def premultiplied(a):
    out = a.copy()
    out[..., :3] *= a[..., 3:4] / 255
    return out


def check(source, thumbnail):
    if source.mode in ("I", "I;16"):  # 16-bit grey: scaled to 8 bits as a decoder does
        source = Image.fromarray(numpy.round(numpy.asarray(source, numpy.float64) / 257).astype(numpy.uint8), "L")
    upright = ImageOps.exif_transpose(source).convert("RGBA")
    want = numpy.asarray(upright.resize(thumbnail.size, Image.BOX), numpy.float64)
    got = numpy.asarray(thumbnail.convert("RGBA"), numpy.float64)
    diff = numpy.abs(premultiplied(got) - premultiplied(want))
    return {"width": thumbnail.width, "height": thumbnail.height, "format": thumbnail.format,
            "meanDiff": float(diff.mean()), "worstRowDiff": float(diff.mean(axis=(1, 2)).max())}


for i in range(1, len(sys.argv) - 1, 2):
    print(json.dumps(check(Image.open(sys.argv[i]), Image.open(sys.argv[i + 1]))))
