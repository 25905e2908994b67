#pragma once
// Separable Lanczos 3 resampling of interleaved 8-bit planes (one to four channels), vertical
// pass first, one output row at a time: memory is one filtered row, whatever the size, so the
// alpha plane of a 100-megapixel output can be written in place into the output image.

#include <cstddef>
#include <cstdint>

#include "core/result.h"

namespace velmora::upscale {

struct PlaneView {
  const std::uint8_t* data = nullptr;
  std::uint32_t width = 0, height = 0;
  unsigned channels = 1;
};

// Writes out_width × out_height pixels of src.channels bytes; pixel (x, y) starts at
// out + (y × out_width + x) × out_step. "zero size" when any side is 0.
Status lanczos3_resample(const PlaneView& src, std::uint32_t out_width, std::uint32_t out_height, std::uint8_t* out,
                         std::size_t out_step);

}  // namespace velmora::upscale
