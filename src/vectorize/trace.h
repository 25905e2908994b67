#pragma once
// One trace: the bytes of an image file and the options into an SVG document and its statistics.

#include <cstdint>
#include <vector>

#include "core/result.h"
#include "imaging/image.h"
#include "vectorize/request.h"

namespace velmora::vectorize {

inline constexpr int kBackgroundTolerance = 24;
inline constexpr std::uint8_t kOpaque = 128;

Result<TraceResult> trace_to_svg(imaging::ByteView bytes, const VectorizeOptions& options);

// Corners (of the four given, as pixel indices) that are opaque and within `tolerance` of the colour.
int count_matching_corners(const imaging::RgbaImage& image, const std::array<std::size_t, 4>& corners,
                           std::array<std::uint8_t, 3> color, int tolerance);

// The steps of the preparation, in the order trace_to_svg runs them.
void remove_background(imaging::RgbaImage& image);
void reduce_pixels(imaging::RgbaImage& image, const VectorizeOptions& options);

}  // namespace velmora::vectorize
