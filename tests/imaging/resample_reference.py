"""Writes a test picture and Pillow's Lanczos resamplings of it, the independent reference for the
resampler. Usage: resample_reference.py OUT_DIR. Each raster is NAME.rgba (raw 8-bit RGBA rows)."""
import pathlib
import sys

import numpy
from PIL import Image

out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)

# Smooth gradients, a hard-edged block and fine noise: every lobe of the kernel shows somewhere.
# Values stay inside 40..215 so that the kernel's overshoot never clips: Pillow rounds and clips
# between its two passes, which would differ from a float pipeline for reasons of its own.
w, h = 97, 61
y, x = numpy.mgrid[0:h, 0:w]
rng = numpy.random.default_rng(7)
rgb = numpy.stack([40 + x * 175 // (w - 1), 40 + y * 175 // (h - 1), rng.integers(70, 186, (h, w))], axis=-1)
rgb[20:35, 30:55] = (210, 45, 120)
source = Image.fromarray(rgb.astype(numpy.uint8), "RGB").convert("RGBA")
(out / "source.rgba").write_bytes(source.tobytes())

CASES = {
    "down": ((40, 25), None),
    "up": ((150, 100), None),
    "box": ((30, 20), (10.5, 3.25, 70.5, 43.25)),
    "box_up": ((80, 64), (20.25, 10.0, 60.25, 42.0)),
}
for name, (size, box) in CASES.items():
    (out / f"{name}.rgba").write_bytes(source.resize(size, Image.Resampling.LANCZOS, box=box).tobytes())
print(w, h)
