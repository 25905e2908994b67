#pragma once
// Iso-lines of a distance field as closed loops (marching squares, segments chained through their
// endpoints, smoothed and thinned), in fractions of the field's size.

#include <cstdint>
#include <vector>

#include "core/result.h"
#include "outline/manager.h"
#include "outline/request.h"

namespace velmora::outline {

struct Point {
  float x = 0;
  float y = 0;
};
using Loop = std::vector<Point>;

// Loops where the field crosses max(level, 0.25); loops whose closed perimeter (in fractions) is
// below `min_perimeter` are dropped.
std::vector<Loop> trace_contours(const std::vector<float>& field, std::uint32_t w, std::uint32_t h, float level,
                                 float min_perimeter);

// The contour of a prepared image at the request's distance; "outline image not prepared yet"
// when the cache has no entry for its key.
Result<OutlineContourResponse> get_outline_contour_paths(OutlineManager& manager, const OutlineContourRequest& request);

}  // namespace velmora::outline
