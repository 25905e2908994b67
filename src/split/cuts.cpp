/*
 * Computes where one axis of an image is cut, either into a number of near-equal parts or at a
 * fixed step. Both functions return offsets that start at 0, rise strictly and end at the full
 * length, so neighbouring entries bound one tile and n + 1 entries mean n tiles.
 */
#include <fmt/format.h>

#include <limits>

#include "split/split.h"

namespace velmora::split {

Result<Cuts> grid_cut_positions(std::uint32_t length, std::uint32_t count) {
  if (count < 1 || count > kMaxSplitCount)
    return fail("split count {} must be between {} and {}", count, 1, kMaxSplitCount);
  // One pixel per part is the least that keeps every tile non-empty.
  if (length < count) return fail("image dimension ({}px) is smaller than split count ({})", length, count);
  Cuts cuts;
  cuts.reserve(count + 1);
  cuts.push_back(0);
  // Each cut is rounded to the nearest pixel on its own, so no error builds up: length 10 in 3
  // parts gives 0, 3, 7, 10. The 64-bit index keeps i * length from wrapping.
  for (std::uint64_t i = 1; i < count; ++i)
    cuts.push_back(static_cast<std::uint32_t>((i * length + count / 2) / count));
  cuts.push_back(length);
  return cuts;
}

Result<Cuts> fixed_cut_positions(std::uint32_t length, std::optional<std::uint32_t> tile) {
  if (length == 0) return fail("image dimension cannot be zero");
  if (!tile) return Cuts{0, length};
  if (*tile == 0) return fail("tile size must be greater than zero");
  // The last tile takes the remainder: length 100 with tile 30 gives 0, 30, 60, 90, 100. The loop
  // stops short of length, so an exact multiple adds no empty tile.
  Cuts cuts{0};
  // Counted in 64 bits so that the running offset cannot wrap past the axis.
  for (std::uint64_t at = *tile; at < length; at += *tile) cuts.push_back(static_cast<std::uint32_t>(at));
  cuts.push_back(length);
  return cuts;
}

}  // namespace velmora::split
