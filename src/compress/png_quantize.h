#pragma once
// Palette PNG encoding: libimagequant chooses at most 256 colours (fewer at lower quality) and
// maps the pixels with dithering; the indexed PNG is written at the smallest bit depth that holds
// the palette, with the colour profile and EXIF block carried over.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "imaging/encode.h"
#include "imaging/image.h"

namespace velmora::compress {

struct PaletteEntry {
  std::uint8_t r, g, b, a;
};

struct QuantizedPng {
  imaging::Bytes bytes;
  std::uint16_t palette_size = 0;
};

// quality: 10..100. Empty icc/exif count as absent.
Result<QuantizedPng> encode_png_quantized(const imaging::RgbaImage& image, std::uint8_t quality,
                                          const imaging::OptionalBytes& icc = {},
                                          const imaging::OptionalBytes& exif = {});

// The colour count libimagequant may use at a quality: 16 × 2^((q−10)/20), 16..256; 256 from 90.
int max_colors_for_quality(std::uint8_t quality);
// min(((q − 10) / 90)², 1)
float dithering_for_quality(std::uint8_t quality);
// 1, 2, 4 or 8 bits per pixel for a palette of this size.
int bit_depth_for_palette(std::size_t palette_size);

// Rows of ceil(width × depth / 8) bytes, first pixel in the most significant bits (depth 1, 2, 4).
std::vector<std::uint8_t> pack_palette_indices(std::span<const std::uint8_t> indices, std::uint32_t width,
                                               std::uint32_t height, int depth);
std::vector<std::uint8_t> palette_rgb_chunk(std::span<const PaletteEntry> entries);
std::vector<std::uint8_t> palette_alpha_chunk(std::span<const PaletteEntry> entries);

}  // namespace velmora::compress
