#!/usr/bin/python3
"""Draws the built-in device frames and writes the catalog snapshot that names them.

    /usr/bin/python3 tools/device-frames/generate.py OUT_DIR [--snapshot PATH]

Every frame, mask and thumbnail is drawn here from plain shapes (rounded bodies, bezels, camera
islands, a laptop deck), encoded as lossless WebP and named after the first 12 hexadecimal digits
of its own SHA-256. OUT_DIR/assets receives the files a download server publishes under
"/device-frames/assets"; the snapshot (default config/device-frames-snapshot.json) lists them with
their digests and sizes. The server address in the snapshot is the placeholder
@VELMORA_MOCKUPS_URL@, filled in by the build.
"""

import argparse
import hashlib
import io
import json
import os
import sys

from PIL import Image, ImageDraw

SS = 2  # shapes are drawn at twice the size and reduced, for smooth edges
THUMB_HEIGHT = 180

# (id, category, brand, displayName, sortOrder, featured, releaseYear, rotatable, kind, variants)
# A variant: (id, displayName, hexColor, geometry key or None for the device's own).
DEVICES = [
    ("apple-iphone-18-pro-max", "phone", "Apple", "iPhone 18 Pro Max", 100, True, 2026, None, "phone-island",
     [("black", "Black", "#282628"), ("burgundy", "Burgundy", "#44272C"), ("glacier", "Glacier", "#7A869A"),
      ("silver", "Silver", "#E8E8E8")]),
    ("apple-iphone-duo", "phone", "Apple", "iPhone Duo", 110, True, 2026, None, "phone-fold-outer",
     [("night-sky", "Night Sky", "#232B37"), ("star-white", "Star White", "#E9E8E6")]),
    ("apple-iphone-duo-inner", "phone", "Apple", "iPhone Duo (Unfolded)", 111, False, 2026, None, "phone-fold-inner",
     [("night-sky", "Night Sky", "#232B37"), ("star-white", "Star White", "#E9E8E6")]),
    ("apple-iphone-duo-open", "phone", "Apple", "iPhone Duo (Open)", 112, False, 2026, False, "phone-fold-open",
     [("night-sky", "Night Sky", "#232B37"), ("star-white", "Star White", "#E9E8E6")]),
    ("apple-iphone-17-pro", "phone", "Apple", "iPhone 17 Pro", 120, True, 2025, None, "phone-island",
     [("cosmic-orange", "Cosmic Orange", "#FABA88"), ("deep-blue", "Deep Blue", "#262A37"),
      ("silver", "Silver", "#E9E9E9")]),
    ("apple-iphone-16-pro", "phone", "Apple", "iPhone 16 Pro", 135, False, 2024, None, "phone-island",
     [("black-titanium", "Black Titanium", "#272727"), ("desert-titanium", "Desert Titanium", "#363635"),
      ("natural-titanium", "Natural Titanium", "#272727"), ("white-titanium", "White Titanium", "#8A8785")]),
    ("apple-iphone-16", "phone", "Apple", "iPhone 16", 145, False, 2024, None, "phone-island",
     [("black", "Black", "#373738"), ("pink", "Pink", "#954B79"), ("teal", "Teal", "#57757A"),
      ("ultramarine", "Ultramarine", "#5868A7"), ("white", "White", "#C7C7C7")]),
    ("google-pixel-9-pro", "phone", "Google", "Pixel 9 Pro", 175, False, 2024, None, "phone-punch",
     [("hazel", "Hazel", "#A6ABA6"), ("obsidian", "Obsidian", "#A7A8A8"), ("rose-quartz", "Rose Quartz", "#D6BBC5")]),
    ("apple-ipad-pro-13-m4-m5", "tablet", "Apple", "iPad Pro 13\"", 200, True, 2025, None, "tablet",
     [("silver", "Silver", "#878889"), ("space-black", "Space Black", "#393639")]),
    ("apple-ipad-pro-11-m4-m5", "tablet", "Apple", "iPad Pro 11\"", 205, True, 2025, None, "tablet",
     [("silver", "Silver", "#878889"), ("space-black", "Space Black", "#393639")]),
    ("apple-ipad-mini-8-3-a17-pro", "tablet", "Apple", "iPad mini", 220, False, 2024, None, "tablet",
     [("starlight", "Starlight", "#ACA496")]),
    ("apple-macbook-pro-m5-14", "laptop", "Apple", "MacBook Pro 14\"", 300, True, 2025, None, "laptop",
     [("silver", "Silver", "#E3E4E6"), ("space-black", "Space Black", "#2E2E30")]),
    ("apple-macbook-air-m5-15", "laptop", "Apple", "MacBook Air 15\"", 305, True, 2025, None, "laptop",
     [("midnight", "Midnight", "#2E3642"), ("silver", "Silver", "#E3E4E6"), ("sky-blue", "Sky Blue", "#C8D8E4"),
      ("starlight", "Starlight", "#F0E5D3")]),
    ("apple-macbook-air-m5-13", "laptop", "Apple", "MacBook Air 13\"", 310, True, 2025, None, "laptop",
     [("midnight", "Midnight", "#2E3642"), ("silver", "Silver", "#E3E4E6"), ("sky-blue", "Sky Blue", "#C8D8E4"),
      ("starlight", "Starlight", "#F0E5D3")]),
]

# Geometry per device: orientation, frame (w, h), screen (x, y, w, h), top safe inset or None.
GEOMETRY = {
    "apple-iphone-18-pro-max": ("portrait", (1432, 2963), (56, 48, 1320, 2868), 151),
    "apple-iphone-duo": ("portrait", (1535, 2142), (79, 58, 1398, 2034), None),
    "apple-iphone-duo-inner": ("portrait", (2143, 2989), (72, 72, 2007, 2853), None),
    "apple-iphone-duo-open": ("landscape", (2990, 2143), (1542, 59, 1398, 2034), None),
    "apple-iphone-17-pro": ("portrait", (1322, 2720), (58, 49, 1206, 2622), 150),
    "apple-iphone-16-pro": ("portrait", (1312, 2714), (53, 46, 1206, 2622), 150),
    "apple-iphone-16": ("portrait", (1317, 2678), (69, 61, 1179, 2556), 144),
    "google-pixel-9-pro": ("portrait", (1413, 2978), (63, 63, 1280, 2856), 148),
    "apple-ipad-pro-13-m4-m5": ("portrait", (2250, 2938), (91, 95, 2064, 2752), None),
    "apple-ipad-pro-11-m4-m5": ("portrait", (1859, 2610), (94, 97, 1668, 2420), None),
    "apple-ipad-mini-8-3-a17-pro": ("portrait", (1731, 2514), (122, 127, 1487, 2264), None),
    "apple-macbook-pro-m5-14": ("landscape", (3810, 2300), (393, 57, 3024, 1964), 64),
    "apple-macbook-air-m5-15": ("landscape", (3518, 2138), (319, 61, 2880, 1864), 55),
    "apple-macbook-air-m5-13": ("landscape", (3209, 1945), (325, 63, 2560, 1664), 56),
}
# Finishes whose frame differs from their siblings'.
VARIANT_GEOMETRY = {
    ("apple-iphone-17-pro", "cosmic-orange"): ("portrait", (1323, 2720), (58, 49, 1206, 2622), 150),
    ("apple-iphone-16-pro", "desert-titanium"): ("portrait", (1314, 2720), (57, 51, 1200, 2618), 147),
    ("apple-macbook-pro-m5-14", "space-black"): ("landscape", (3809, 2301), (393, 58, 3024, 1964), 64),
}
BUILTIN_FALLBACK = {("apple-iphone-17-pro", "cosmic-orange"), ("apple-macbook-pro-m5-14", "space-black")}


def rgb(hex_color):
    h = hex_color.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def shade(color, factor):
    return tuple(max(0, min(255, round(c * factor))) for c in color)


class Canvas:
    """An RGBA image painted with anti-aliased shapes: each shape is a coverage mask drawn at SS
    times the size, reduced, and composited with its colour."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.image = Image.new("RGBA", (w, h), (0, 0, 0, 0))

    def _mask(self, draw_fn):
        big = Image.new("L", (self.w * SS, self.h * SS), 0)
        draw_fn(ImageDraw.Draw(big), SS)
        return big.resize((self.w, self.h), Image.BOX)

    def rounded(self, box, radius, color, alpha=255):
        def fn(d, s):
            x0, y0, x1, y1 = box
            d.rounded_rectangle((x0 * s, y0 * s, x1 * s - 1, y1 * s - 1), radius=radius * s, fill=alpha)
        self.paint(self._mask(fn), color)

    def ellipse(self, box, color, alpha=255):
        def fn(d, s):
            x0, y0, x1, y1 = box
            d.ellipse((x0 * s, y0 * s, x1 * s - 1, y1 * s - 1), fill=alpha)
        self.paint(self._mask(fn), color)

    def paint(self, mask, color):
        layer = Image.new("RGBA", (self.w, self.h), color + (255,))
        layer.putalpha(mask)
        self.image = Image.alpha_composite(self.image, layer)

    def clear(self, box, radius):
        """Makes a rounded area fully transparent (the screen opening)."""
        def fn(d, s):
            x0, y0, x1, y1 = box
            d.rounded_rectangle((x0 * s, y0 * s, x1 * s - 1, y1 * s - 1), radius=radius * s, fill=255)
        hole = self._mask(fn)
        alpha = self.image.getchannel("A")
        alpha = Image.composite(Image.new("L", alpha.size, 0), alpha, hole)
        self.image.putalpha(alpha)


def screen_radius(kind, screen):
    _, _, sw, sh = screen
    if kind.startswith("phone"):
        return round(min(sw, sh) * 0.135)
    if kind == "tablet":
        return round(min(sw, sh) * 0.028)
    return round(min(sw, sh) * 0.012)


def draw_phone_like(kind, finish, frame, screen):
    fw, fh = frame
    sx, sy, sw, sh = screen
    c = Canvas(fw, fh)
    body = rgb(finish)
    edge = shade(body, 0.78)
    r_screen = screen_radius(kind, screen)
    bezel = max(sx, sy)
    if kind == "phone-fold-open":
        # Two halves side by side with a hinge between them.
        half = fw // 2
        for x0, x1 in ((0, half + 2), (half - 2, fw)):
            c.rounded((x0, 0, x1, fh), round(fh * 0.06), edge)
            c.rounded((x0 + 8, 8, x1 - 8, fh - 8), round(fh * 0.055), (14, 14, 16))
        c.rounded((half - 10, 0, half + 10, fh), 6, shade(body, 0.6))
        c.clear((sx, sy, sx + sw, sy + sh), r_screen)
        inner = (72, 59, 72 + 1398, 59 + 2034)
        c.clear(inner, r_screen)
        return c
    outer_r = r_screen + bezel
    c.rounded((0, 0, fw, fh), outer_r, edge)
    c.rounded((6, 6, fw - 6, fh - 6), outer_r - 6, body)
    c.rounded((sx - bezel * 0.55, sy - bezel * 0.55, sx + sw + bezel * 0.55, sy + sh + bezel * 0.55),
              r_screen + bezel * 0.55, (12, 12, 14))
    c.clear((sx, sy, sx + sw, sy + sh), r_screen)
    if kind == "phone-island":
        iw, ih = round(sw * 0.29), round(sw * 0.085)
        ix, iy = sx + (sw - iw) / 2, sy + round(sw * 0.028)
        c.rounded((ix, iy, ix + iw, iy + ih), ih / 2, (0, 0, 0))
    elif kind == "phone-punch":
        d = round(sw * 0.07)
        cx, cy = sx + sw / 2, sy + round(sw * 0.05) + d / 2
        c.ellipse((cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2), (0, 0, 0))
    # Side buttons.
    if kind.startswith("phone"):
        bw = max(6, round(fw * 0.006))
        c.rounded((fw - bw, fh * 0.25, fw, fh * 0.35), bw / 2, shade(body, 0.7))
        c.rounded((0, fh * 0.2, bw, fh * 0.25), bw / 2, shade(body, 0.7))
        c.rounded((0, fh * 0.28, bw, fh * 0.36), bw / 2, shade(body, 0.7))
    if kind == "tablet":
        d = max(10, round(bezel * 0.22))
        cx, cy = fw / 2, sy / 2
        c.ellipse((cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2), (30, 30, 34))
    return c


def draw_laptop(finish, frame, screen, inset):
    fw, fh = frame
    sx, sy, sw, sh = screen
    c = Canvas(fw, fh)
    body = rgb(finish)
    bezel = sy
    lid = (sx - bezel, 0, sx + sw + bezel, sy + sh + bezel * 1.4)
    c.rounded(lid, bezel * 1.3, shade(body, 0.82))
    c.rounded((lid[0] + 5, 5, lid[2] - 5, lid[3] - 2), bezel * 1.2, (10, 10, 12))
    c.clear((sx, sy, sx + sw, sy + sh), screen_radius("laptop", screen))
    if inset:
        nw = round(sw * 0.065)
        c.rounded((sx + (sw - nw) / 2, sy - 4, sx + (sw + nw) / 2, sy + inset), inset * 0.35, (10, 10, 12))
    deck_top = lid[3] - 4
    c.rounded((0, deck_top, fw, fh), (fh - deck_top) * 0.9, shade(body, 1.0))
    c.rounded((0, fh - (fh - deck_top) * 0.45, fw, fh), (fh - deck_top) * 0.45, shade(body, 0.72))
    lip = round(fw * 0.08)
    c.rounded((fw / 2 - lip, deck_top, fw / 2 + lip, deck_top + (fh - deck_top) * 0.42),
              (fh - deck_top) * 0.2, shade(body, 0.86))
    return c


def draw_mask(frame, screen, kind):
    fw, fh = frame
    sx, sy, sw, sh = screen
    c = Canvas(fw, fh)
    c.rounded((sx, sy, sx + sw, sy + sh), screen_radius(kind, screen), (255, 255, 255))
    if kind == "phone-fold-open":
        c.rounded((72, 59, 72 + 1398, 59 + 2034), screen_radius(kind, screen), (255, 255, 255))
    gray = Image.new("L", (fw, fh), 0)
    gray.paste(c.image.getchannel("A"))
    return gray


def webp_bytes(image):
    buf = io.BytesIO()
    image.save(buf, "WEBP", lossless=True, quality=100, method=2, exact=False)
    return buf.getvalue()


def store(out_assets, data, role):
    digest = hashlib.sha256(data).hexdigest()
    name = f"{digest[:12]}_{role}.webp"
    with open(os.path.join(out_assets, name), "wb") as f:
        f.write(data)
    return {"file": name, "sha256": digest, "sizeBytes": len(data)}


def variant_geometry(device_id, variant_id):
    return VARIANT_GEOMETRY.get((device_id, variant_id), GEOMETRY[device_id])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out_dir")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--snapshot", default=os.path.join(here, "..", "..", "config", "device-frames-snapshot.json"))
    args = parser.parse_args()
    out_assets = os.path.join(args.out_dir, "assets")
    os.makedirs(out_assets, exist_ok=True)

    masks = {}
    devices = []
    for (dev_id, category, brand, name, sort_order, featured, year, rotatable, kind, variants) in DEVICES:
        entries = []
        for (var_id, var_name, hex_color) in variants:
            orientation, frame, screen, inset = variant_geometry(dev_id, var_id)
            if kind == "laptop":
                canvas = draw_laptop(hex_color, frame, screen, inset)
            else:
                canvas = draw_phone_like(kind, hex_color, frame, screen)
            frame_ref = store(out_assets, webp_bytes(canvas.image), "frame")
            key = (frame, screen, kind)
            if key not in masks:
                masks[key] = store(out_assets, webp_bytes(draw_mask(frame, screen, kind)), "mask")
            thumb = canvas.image.resize((max(1, round(frame[0] * THUMB_HEIGHT / frame[1])), THUMB_HEIGHT), Image.LANCZOS)
            thumb_ref = store(out_assets, webp_bytes(thumb), "thumb")
            entry = {
                "id": var_id, "displayName": var_name, "orientation": orientation, "hexColor": hex_color,
                "frameSize": {"width": frame[0], "height": frame[1]},
                "screen": {"x": screen[0], "y": screen[1], "width": screen[2], "height": screen[3]},
                "safeInsets": None if inset is None else {"top": inset, "right": 0, "bottom": 0, "left": 0},
                "frame": frame_ref, "mask": masks[key], "thumb": thumb_ref,
                "builtinFallback": (dev_id, var_id) in BUILTIN_FALLBACK,
            }
            entries.append(entry)
            print(f"{dev_id}/{var_id}", file=sys.stderr)
        device = {"id": dev_id, "category": category, "brand": brand, "displayName": name, "releaseYear": year,
                  "sortOrder": sort_order, "featured": featured}
        if rotatable is not None:
            device["rotatable"] = rotatable
        device["minAppVersion"] = None
        device["variants"] = entries
        devices.append(device)

    snapshot = {
        "schemaVersion": 1,
        "manifestVersion": "2026.12.11.0233",
        "updatedAt": "2026-12-11T02:33:08Z",
        "assetsBaseUrl": "@VELMORA_MOCKUPS_URL@/device-frames/assets",
        "categories": [{"id": "phone", "sortOrder": 10}, {"id": "tablet", "sortOrder": 20},
                       {"id": "laptop", "sortOrder": 30}, {"id": "browser", "sortOrder": 40}],
        "devices": devices,
    }
    with open(args.snapshot, "w") as f:
        json.dump(snapshot, f, indent=2)
        f.write("\n")
    print(f"{len(devices)} devices, {sum(len(d['variants']) for d in devices)} finishes, {len(masks)} masks",
          file=sys.stderr)


if __name__ == "__main__":
    main()
