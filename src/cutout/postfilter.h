#pragma once
// Cleaning of the matted alpha: inside the unknown band a colour guided filter (guided by the
// image over white) is blended with the model's alpha under a transfer that is steeper on flat
// areas; then faint or small patches that touch no part of the hard selection are removed.

#include <cstdint>
#include <span>

#include "imaging/image.h"

namespace velmora::cutout {

// `alpha` filtered in place; all four buffers are source.width × source.height.
void postfilter_matte(const imaging::RgbaImage& source, std::span<const std::uint8_t> trimap,
                      std::span<const std::uint8_t> mask, std::span<std::uint8_t> alpha);

// The island stage alone.
void remove_islands(std::span<const std::uint8_t> mask, std::span<std::uint8_t> alpha, std::uint32_t width,
                    std::uint32_t height);

}  // namespace velmora::cutout
