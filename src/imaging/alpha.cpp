/*
 * Converts RGBA pixels between premultiplied and straight alpha, clears hidden colour, and
 * composites onto a solid background. The transparency test and the flattening split the image
 * into bands of whole rows that may run in parallel; each band writes only its own output rows and
 * its own slot of a result vector, so they need no lock. The slots are combined once the bands are
 * done. Un-premultiplying runs in a single loop and takes its divisions from a table built on
 * first use.
 */
#include "imaging/alpha.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/parallel.h"

namespace velmora::imaging {
namespace {

// Whole-image passes are memory-bound: bands of about a million pixels, one thread each.
constexpr std::size_t kBandPixels = 1 << 20;

// The inner max avoids dividing by a zero width, the outer one keeps a band from being empty when
// a row is longer than kBandPixels. A width of 1000 gives 1048 rows.
std::size_t rows_per_band(std::uint32_t width) {
  return std::max<std::size_t>(1, kBandPixels / std::max<std::uint32_t>(width, 1));
}

// Rounds up so the remainder gets a band: 1000 × 3000 pixels make 3 bands, the last of 904 rows.
std::size_t band_count(std::uint32_t width, std::uint32_t height) {
  return (height + rows_per_band(width) - 1) / rows_per_band(width);
}

// body(first_row, end_row, band) for every band of whole rows, side by side.
template <class Body>
void for_row_bands(std::uint32_t width, std::uint32_t height, Body&& body) {
  const std::size_t rows = rows_per_band(width), bands = band_count(width, height);
  parallel_for(bands, parallel_threads(bands, double(width) * height, double(kBandPixels)), [&](std::size_t band) {
    const std::size_t first = band * rows;
    body(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(std::min<std::size_t>(height, first + rows)), band);
  });
}

// (c × 255 + ⌊a / 2⌋) / a for every c and a, clamped: one table lookup per channel.
const std::array<std::uint8_t, 256 * 256>& unpremultiply_table() {
  static const auto table = [] {
    std::array<std::uint8_t, 256 * 256> t{};
    // Starting at 1 avoids a division by zero; the row for alpha 0 keeps its zeros.
    for (unsigned a = 1; a < 256; ++a)
      for (unsigned c = 0; c < 256; ++c) t[a * 256 + c] = static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
    return t;
  }();
  return table;
}

}  // namespace

void unpremultiply_rgba(std::span<std::uint8_t> pixels) {
  const auto& table = unpremultiply_table();
  const std::size_t count = pixels.size() / 4;
  std::uint8_t* p = pixels.data();
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    const unsigned a = p[3];
    if (a == 255) continue;
    if (a == 0) {
      p[0] = p[1] = p[2] = 0;
      continue;
    }
    // Row a holds the results for that alpha: a channel of 64 at alpha 128 becomes (16320 + 64) /
    // 128 = 128.
    const std::uint8_t* row = table.data() + a * 256;
    p[0] = row[p[0]];
    p[1] = row[p[1]];
    p[2] = row[p[2]];
  }
}

void clear_transparent_colour(RgbaImage& image) {
  std::uint8_t* p = image.pixels.data();
  const std::size_t count = std::size_t{image.width} * image.height;
  for (std::size_t i = 0; i < count; ++i, p += 4)
    if (p[3] == 0) p[0] = p[1] = p[2] = 0;
}

bool has_transparency(const RgbaImage& image) {
  std::vector<std::uint8_t> all(band_count(image.width, image.height), 255);
  for_row_bands(image.width, image.height, [&](std::uint32_t first, std::uint32_t end, std::size_t band) {
    const std::uint8_t* p = image.pixels.data() + first * image.stride();
    const std::size_t count = std::size_t{image.width} * (end - first);
    std::uint8_t a = 255;
    // The AND of all the alphas stays 255 only if every one is 255, so opacity is found without a
    // branch per pixel.
    for (std::size_t i = 0; i < count; ++i) a &= p[i * 4 + 3];
    all[band] = a;
  });
  return std::any_of(all.begin(), all.end(), [](std::uint8_t a) { return a != 255; });
}

RgbImage flatten_alpha_onto(const RgbaImage& image, Rgb background) {
  return flatten_alpha_onto(image, background, {0, 0, image.width, image.height});
}

RgbImage flatten_alpha_onto(const RgbaImage& image, Rgb background, const PixelRegion& region, bool* transparent) {
  RgbImage out = RgbImage::uninitialised(region.width, region.height);
  const unsigned bg[3] = {background.r, background.g, background.b};
  std::vector<std::uint8_t> all(band_count(region.width, region.height), 255);
  for_row_bands(region.width, region.height, [&](std::uint32_t first, std::uint32_t end, std::size_t band) {
    std::uint8_t all_alpha = 255;
    std::uint8_t* d = out.pixels.data() + first * out.stride();
    for (std::uint32_t y = first; y < end; ++y) {
      // Rows and columns count from the region's corner in the source but from zero in the output,
      // hence the offsets on this side only.
      const std::uint8_t* s = image.pixels.data() + (region.y + y) * image.stride() + std::size_t{region.x} * 4;
      for (std::uint32_t x = 0; x < region.width; ++x, s += 4, d += 3) {
        const unsigned a = s[3];
        all_alpha &= s[3];
        if (a == 255) {
          d[0] = s[0];
          d[1] = s[1];
          d[2] = s[2];
          continue;
        }
        // Adding 127 rounds to nearest: channel 200 at alpha 128 over 255 gives (32385 + 25600 +
        // 127) / 255 = 227.
        for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((bg[c] * (255 - a) + s[c] * a + 127) / 255);
      }
    }
    all[band] = all_alpha;
  });
  if (transparent) *transparent = std::any_of(all.begin(), all.end(), [](std::uint8_t a) { return a != 255; });
  return out;
}

RgbImage flatten_alpha_onto_white(const RgbaImage& image) { return flatten_alpha_onto(image, kWhite); }

}  // namespace velmora::imaging
