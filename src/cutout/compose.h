#pragma once
// The cut-out picture from the prepared source and the selection mask. With decontamination the
// colours of semi-transparent edge pixels, and of the opaque pixels just inside the edge, are
// re-solved against foreground and background colours spread from confident pixels by a push-pull
// fill, and stripped of the background's tint.

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/image.h"

namespace velmora::cutout {

imaging::RgbaImage compose_cutout(const imaging::RgbaImage& source, std::span<const std::uint8_t> mask,
                                  bool decontaminate);
// Two passes of 3 × 3 erosion (unchanged when a side is 2 or less).
std::vector<std::uint8_t> erode_twice(std::span<const std::uint8_t> flags, std::uint32_t width, std::uint32_t height);
// Colours (r, g, b, weight) per pixel filled from the weighted ones, coarse to fine.
std::vector<float> push_pull_fill(std::vector<float> image, std::uint32_t width, std::uint32_t height);
// The rectangle of an image, clamped into it.
imaging::RgbaImage crop_rgba(const imaging::RgbaImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                             std::uint32_t height);

}  // namespace velmora::cutout
