/*
 * Computes bounding rectangles and moves RGBA pixels, 4 bytes each, between an image and a block
 * whose rows are packed without gaps. Copy and paste mirror each other: a block goes back
 * correctly only with a rect of the size it was copied with. Both need the rect to lie inside the
 * image.
 */
#include "eraser/session.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace velmora::eraser {
namespace {

// Adds in 64 bits, then clamps: 4294967290 + 10 gives 4294967295, where 32-bit addition would wrap
// round to 4.
std::uint32_t saturating_end(std::uint32_t start, std::uint32_t length) {
  const std::uint64_t end = std::uint64_t{start} + length;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(end, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

// For {2, 3, 4, 4} and {5, 1, 6, 3} the edges are x 2 to 11 and y 1 to 7, so the result is {2, 1,
// 9, 6}. An empty rect still counts with its position.
Rect union_of(const Rect& a, const Rect& b) {
  Rect out;
  out.x = std::min(a.x, b.x);
  out.y = std::min(a.y, b.y);
  const std::uint32_t right = std::max(saturating_end(a.x, a.width), saturating_end(b.x, b.width));
  const std::uint32_t bottom = std::max(saturating_end(a.y, a.height), saturating_end(b.y, b.height));
  out.width = right > out.x ? right - out.x : 0;
  out.height = bottom > out.y ? bottom - out.y : 0;
  return out;
}

imaging::Bytes copy_rect_pixels(const imaging::RgbaImage& image, const Rect& rect) {
  const std::size_t row = std::size_t{rect.width} * 4;
  imaging::Bytes block(row * rect.height);
  const std::uint32_t end = saturating_end(rect.y, rect.height);
  // y walks the image's rows and r the block's. The offset is computed in size_t so that it does
  // not wrap at 32 bits on a large image.
  for (std::uint32_t y = rect.y, r = 0; y < end; ++y, ++r)
    std::memcpy(block.data() + r * row, image.pixels.data() + (std::size_t{y} * image.width + rect.x) * 4, row);
  return block;
}

void paste_rect_pixels(imaging::RgbaImage& image, const Rect& rect, const imaging::Bytes& block) {
  const std::size_t row = std::size_t{rect.width} * 4;
  for (std::uint32_t r = 0; r < rect.height; ++r)
    std::memcpy(image.pixels.data() + (std::size_t{rect.y + r} * image.width + rect.x) * 4, block.data() + r * row,
                row);
}

}  // namespace velmora::eraser
