#pragma once
// The EXIF orientation transform that makes a stored raster upright.

#include <cstdint>

#include "imaging/image.h"

namespace velmora::imaging {

// Orientation 1, or any value outside 2 to 8, returns the same buffer untouched. 2 mirrors
// left-right, 3 turns 180°, 4 mirrors top-bottom (all three in place); 5 transposes, 6 turns 90°
// clockwise, 7 transverses, 8 turns 270° clockwise (these swap width and height).
RgbaImage apply_exif_orientation(RgbaImage image, std::uint16_t orientation);

}  // namespace velmora::imaging
