#include "imaging/orientation.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velmora::imaging {
namespace {

using Pixel = std::uint32_t;  // one RGBA pixel moved as a unit

Pixel* pixels_of(RgbaImage& image) { return reinterpret_cast<Pixel*>(image.pixels.data()); }

void mirror_rows(RgbaImage& image) {
  Pixel* p = pixels_of(image);
  for (std::uint32_t y = 0; y < image.height; ++y) std::reverse(p + std::size_t{y} * image.width, p + std::size_t{y + 1} * image.width);
}

void mirror_columns(RgbaImage& image) {
  Pixel* p = pixels_of(image);
  const std::size_t w = image.width;
  for (std::uint32_t top = 0, bottom = image.height ? image.height - 1 : 0; top < bottom; ++top, --bottom)
    std::swap_ranges(p + top * w, p + (top + 1) * w, p + bottom * w);
}

// Writes the source pixel (x, y) of a w × h raster to (map(x, y)) of the h × w result. Works in
// square tiles so that both buffers are walked through the cache, not across it.
template <class Map>
RgbaImage transposed(RgbaImage& src, Map map) {
  RgbaImage out = RgbaImage::uninitialised(src.height, src.width);
  const Pixel* s = pixels_of(src);
  Pixel* d = pixels_of(out);
  const std::size_t w = src.width, h = src.height, ow = out.width;
  constexpr std::size_t kTile = 64;
  for (std::size_t ty = 0; ty < h; ty += kTile)
    for (std::size_t tx = 0; tx < w; tx += kTile)
      for (std::size_t y = ty; y < std::min(h, ty + kTile); ++y)
        for (std::size_t x = tx; x < std::min(w, tx + kTile); ++x) {
          const auto [ox, oy] = map(x, y, w, h);
          d[oy * ow + ox] = s[y * w + x];
        }
  return out;
}

struct Pos {
  std::size_t x, y;
};

}  // namespace

RgbaImage apply_exif_orientation(RgbaImage image, std::uint16_t orientation) {
  switch (orientation) {
    case 2:
      mirror_rows(image);
      return image;
    case 3:
      std::reverse(pixels_of(image), pixels_of(image) + std::size_t{image.width} * image.height);
      return image;
    case 4:
      mirror_columns(image);
      return image;
    case 5:  // transpose
      return transposed(image, [](std::size_t x, std::size_t y, std::size_t, std::size_t) { return Pos{y, x}; });
    case 6:  // 90° clockwise: (x, y) → (h − 1 − y, x)
      return transposed(image, [](std::size_t x, std::size_t y, std::size_t, std::size_t h) { return Pos{h - 1 - y, x}; });
    case 7:  // transverse
      return transposed(image,
                        [](std::size_t x, std::size_t y, std::size_t w, std::size_t h) { return Pos{h - 1 - y, w - 1 - x}; });
    case 8:  // 270° clockwise: (x, y) → (y, w − 1 − x)
      return transposed(image, [](std::size_t x, std::size_t y, std::size_t w, std::size_t) { return Pos{y, w - 1 - x}; });
    default:
      return image;
  }
}

}  // namespace velmora::imaging
