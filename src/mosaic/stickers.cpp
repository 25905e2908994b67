// The built-in stickers, custom sticker files, and drawing a sticker over a region.

#include <cmath>

#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "embedded/sticker_bear.h"
#include "embedded/sticker_cat.h"
#include "embedded/sticker_clown.h"
#include "embedded/sticker_dog.h"
#include "embedded/sticker_flower.h"
#include "embedded/sticker_fox.h"
#include "embedded/sticker_giggle.h"
#include "embedded/sticker_grin.h"
#include "embedded/sticker_heart.h"
#include "embedded/sticker_mask.h"
#include "embedded/sticker_panda.h"
#include "embedded/sticker_smile.h"
#include "embedded/sticker_star.h"
#include "embedded/sticker_star_eyes.h"
#include "embedded/sticker_sunglasses.h"
#include "embedded/sticker_wink.h"
#include "imaging/decode.h"
#include "mosaic/render.h"

namespace velmora::mosaic {
namespace {

// Pairs a sticker id with the function that yields its embedded image bytes. Holding a function
// rather than the bytes keeps the table constexpr, and nothing is fetched until builtin_stickers()
// calls it.
struct Entry {
  std::string_view id;
  std::string_view (*bytes)();
};

// The order here is the order builtin_sticker_ids() reports. The array size must match the number
// of rows: a missing row would leave a null function pointer, which builtin_stickers() would call.
constexpr std::array<Entry, 16> kTable = {{{"smile", embedded::sticker_smile},
                                           {"grin", embedded::sticker_grin},
                                           {"sunglasses", embedded::sticker_sunglasses},
                                           {"wink", embedded::sticker_wink},
                                           {"star-eyes", embedded::sticker_star_eyes},
                                           {"giggle", embedded::sticker_giggle},
                                           {"mask", embedded::sticker_mask},
                                           {"clown", embedded::sticker_clown},
                                           {"cat", embedded::sticker_cat},
                                           {"dog", embedded::sticker_dog},
                                           {"bear", embedded::sticker_bear},
                                           {"panda", embedded::sticker_panda},
                                           {"fox", embedded::sticker_fox},
                                           {"flower", embedded::sticker_flower},
                                           {"star", embedded::sticker_star},
                                           {"heart", embedded::sticker_heart}}};

using Px = std::array<float, 4>;

// Returns one pixel with its colour multiplied by its alpha, so blending neighbours never pulls in
// the colour of transparent pixels. (200, 100, 0, 128) becomes about (100.4, 50.2, 0, 128).
// Coordinates outside the picture give full transparency, which lets draw_sticker sample one pixel
// past each border without a bounds check.
Px texel(const imaging::RgbaImage& s, std::int64_t x, std::int64_t y) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return {0, 0, 0, 0};
  const std::uint8_t* p = &s.pixels[(std::size_t(y) * s.width + x) * 4];
  const float a = p[3];
  return {p[0] * a / 255.0f, p[1] * a / 255.0f, p[2] * a / 255.0f, a};
}

// Rounds and clamps before the cast, because converting an out-of-range floating value to an
// integer type is undefined.
std::uint8_t byte_of(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

}  // namespace

const std::vector<std::string>& builtin_sticker_ids() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> out;
    for (const auto& e : kTable) out.emplace_back(e.id);
    return out;
  }();
  return ids;
}

// Decodes the whole table on the first call and keeps the result for the life of the process;
// later calls return the same map.
const StickerMap& builtin_stickers() {
  static const StickerMap map = [] {
    StickerMap out;
    for (const auto& e : kTable) {
      const std::string_view data = e.bytes();
      const imaging::ByteView bytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
      // A picture that fails to decode is left out without an error, so an id from
      // builtin_sticker_ids() may have no entry here and lookups must allow for that.
      if (auto decoded = imaging::decode_image_bytes(bytes, false)) out.emplace(e.id, std::move(decoded->rgba));
    }
    return out;
  }();
  return map;
}

// Gathers the global path first, then those of the regions, and loads each distinct one. The first
// file that can't be read or decoded ends the call with its error. The map is keyed by the path
// text exactly as given, so look pictures up with that same untrimmed string.
Result<StickerMap> load_custom_stickers(const MosaicGlobalStyle& style, const std::vector<MosaicRegion>& regions) {
  // Pointers into `style` and `regions`, which outlive this call, so no path is copied until it
  // becomes a key.
  std::vector<const std::string*> paths;
  if (style.custom_sticker_path) paths.push_back(&*style.custom_sticker_path);
  for (const auto& r : regions)
    if (r.custom_sticker_path) paths.push_back(&*r.custom_sticker_path);
  StickerMap out;
  for (const std::string* path : paths) {
    // Blank paths count as no sticker, and a path shared by several regions is read once. Two
    // spellings of the same file are still loaded separately.
    if (text::trim_unicode(*path).empty() || out.contains(*path)) continue;
    // The shared reader's "cannot read {display}: {reason}" names the file as a custom sticker.
    ResolvedPath source = name_path(*path);
    source.display = "custom sticker " + source.display;
    const auto bytes = TRY(read_source(source));
    auto decoded = TRY(imaging::decode_image_bytes(bytes, false));
    out.emplace(*path, std::move(decoded.rgba));
  }
  return out;
}

void draw_sticker(imaging::RgbaImage& out, const imaging::RgbaImage& sticker, const ExpandedRect& e, double angle) {
  const double sw = sticker.width, sh = sticker.height;
  if (sw == 0 || sh == 0) return;
  // The larger ratio makes the sticker cover the rectangle while keeping its proportions. A 100x50
  // sticker over a 60x60 area gets k = max(0.6, 1.2) = 1.2 and is drawn 120x60, overhanging 30
  // pixels on each side.
  const double k = std::max(e.ew / sw, e.eh / sh);
  const double dw = sw * k, dh = sh * k, cx = e.ex + e.ew / 2, cy = e.ey + e.eh / 2;
  const double cs = std::cos(angle), sn = std::sin(angle);
  // Half the size of the upright box around the rotated sticker, plus two pixels of margin. At
  // angle 0 the 120x60 example gives bx = 62 and by = 32.
  const double bx = std::abs(cs) * dw / 2 + std::abs(sn) * dh / 2 + 2;
  const double by = std::abs(sn) * dw / 2 + std::abs(cs) * dh / 2 + 2;
  const std::int64_t x0 = saturate(std::floor(cx - bx), 0, out.width), x1 = saturate(std::ceil(cx + bx), 0, out.width);
  const std::int64_t y0 = saturate(std::floor(cy - by), 0, out.height),
                     y1 = saturate(std::ceil(cy + by), 0, out.height);
  for (std::int64_t py = y0; py < y1; ++py)
    for (std::int64_t px = x0; px < x1; ++px) {
      const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
      // Turns the canvas offset back by `angle` (radians) into the sticker's own axes. Going from
      // canvas to sticker gives every covered pixel exactly one sample, so rotation leaves no
      // holes.
      const double u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
      // The half-pixel shift puts whole numbers on texel centres. With sw = 100 and dw = 120, u =
      // -60 maps to -0.5, the outer edge, and u = 0 to 49.5.
      const double sxf = (u + dw / 2) / dw * sw - 0.5, syf = (v + dh / 2) / dh * sh - 0.5;
      // Written as a negated range test so that NaN is skipped too, as can arise when the
      // rectangle is empty and dw or dh is 0.
      if (!(sxf >= -0.5 && sxf <= sw - 0.5 && syf >= -0.5 && syf <= sh - 0.5)) continue;
      const auto tx = static_cast<std::int64_t>(std::floor(sxf)), ty = static_cast<std::int64_t>(std::floor(syf));
      const float fx = static_cast<float>(sxf - tx), fy = static_cast<float>(syf - ty);
      const Px a = texel(sticker, tx, ty), b = texel(sticker, tx + 1, ty);
      const Px c = texel(sticker, tx, ty + 1), d = texel(sticker, tx + 1, ty + 1);
      Px s;
      for (int i = 0; i < 4; ++i)
        s[i] = a[i] * (1 - fx) * (1 - fy) + b[i] * fx * (1 - fy) + c[i] * (1 - fx) * fy + d[i] * fx * fy;
      if (s[3] / 255.0f <= 0.0001f) continue;
      std::uint8_t* p = &out.pixels[(std::size_t(py) * out.width + px) * 4];
      const float ca = p[3];
      Px canvas = {p[0] * ca / 255.0f, p[1] * ca / 255.0f, p[2] * ca / 255.0f, ca};
      // Source-over blending on premultiplied values; both sides must be premultiplied for this
      // formula to hold.
      for (int i = 0; i < 4; ++i) canvas[i] = s[i] + canvas[i] * (1 - s[3] / 255.0f);
      const double alpha = std::clamp(double(canvas[3]), 0.0, 255.0);
      if (!(alpha > 0.5)) {
        p[0] = p[1] = p[2] = p[3] = 0;
        continue;
      }
      // Undoes the premultiplication before storing. A blended alpha of 127.5 with a colour value
      // of 50 gives a factor of 2 and stores 100. From 254.5 up alpha is stored as 255, so the
      // colour is left unscaled.
      const double un = alpha >= 254.5 ? 1.0 : 255.0 / alpha;
      p[0] = byte_of(canvas[0] * un), p[1] = byte_of(canvas[1] * un), p[2] = byte_of(canvas[2] * un);
      p[3] = alpha >= 254.5 ? 255 : byte_of(alpha);
    }
}

}  // namespace velmora::mosaic
