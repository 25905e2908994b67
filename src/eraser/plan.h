#pragma once
// What one erase repaints: the strokes painted into a full-size mask, the marked pixels grouped
// into regions on a coarse grid, and around each region a context crop that the model sees at
// 512 × 512. Crops that overlap are merged; more than 8 regions become one.

#include <cstdint>
#include <span>
#include <vector>

#include "eraser/request.h"
#include "eraser/session.h"

namespace velmora::eraser {

inline constexpr std::size_t kMaxRegions = 8;

struct EraseRegion {
  Rect bounds;  // the marked area the region answers for
  Rect crop;    // the image around it that the model sees
};

// W × H bytes, 255 where an "erase" stroke painted last, 0 elsewhere.
std::vector<std::uint8_t> rasterize_strokes(std::span<const EraserStroke> strokes, std::uint32_t w, std::uint32_t h);
// Empty when nothing is marked.
std::vector<EraseRegion> plan_regions(std::span<const std::uint8_t> mask, std::uint32_t w, std::uint32_t h);
Rect context_crop(const Rect& bounds, std::uint32_t w, std::uint32_t h);
std::vector<EraseRegion> merge_overlapping_regions(std::vector<EraseRegion> regions, std::uint32_t w, std::uint32_t h);
// The union of the crops of a non-empty plan.
Rect crop_union(std::span<const EraseRegion> regions);

}  // namespace velmora::eraser
