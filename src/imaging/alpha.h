#pragma once
// Alpha: un-premultiplying, flattening onto a background colour for formats without alpha.

#include <span>

#include "imaging/image.h"

namespace velmora::imaging {

// Premultiplied RGBA to straight alpha in place, over every whole 4-byte pixel (a trailing
// partial pixel is left alone): alpha 0 clears R, G and B; alpha 255 leaves the pixel; otherwise
// each channel becomes min(255, (c × 255 + ⌊a / 2⌋) / a). Alpha never changes.
void unpremultiply_rgba(std::span<std::uint8_t> pixels);

// Sets R, G and B of every fully transparent pixel to 0, as decoding through premultiplied
// drawing leaves them.
void clear_transparent_colour(RgbaImage& image);

// True when some pixel's alpha is below 255.
bool has_transparency(const RgbaImage& image);

// Composites onto the background: (b × (255 − a) + c × a + 127) / 255 per channel, exactly.
RgbImage flatten_alpha_onto(const RgbaImage& image, Rgb background);

// A rectangle of pixels; it must lie inside the image it is used with.
struct PixelRegion {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The region alone, flattened as above in one pass, with no copy of it first; `transparent`,
// when given, learns whether any of its pixels had alpha below 255.
RgbImage flatten_alpha_onto(const RgbaImage& image, Rgb background, const PixelRegion& region,
                            bool* transparent = nullptr);
RgbImage flatten_alpha_onto_white(const RgbaImage& image);

}  // namespace velmora::imaging
