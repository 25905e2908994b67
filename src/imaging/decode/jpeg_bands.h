#pragma once
// The pieces of the JPEG decoder's row bands that the tests drive one by one.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace velmora::imaging::decode {

// Each band's first row, and the height last, for `bands` readers that start together.
std::vector<std::uint32_t> jpeg_band_edges(std::uint32_t height, std::size_t bands);

// Rows [first, end) of the JPEG in `bytes` into `out` (RGBA, the image's full size) by a reader
// of its own that skips to `first`, as one band of the decode does; false on any error or warning.
bool decode_jpeg_band(ByteView bytes, RgbaImage& out, std::uint32_t first, std::uint32_t end);

}  // namespace velmora::imaging::decode
