#pragma once
// Cubic Bézier splines fitted to smoothed outlines, and their SVG path text.

#include <optional>
#include <string>
#include <vector>

#include "clustrum/path/paths.h"

namespace velmora::clustrum {

// A start point, then (control, control, end) for each segment: 1 + 3n points when well formed.
struct Spline {
  std::vector<PointF> points;

  static Spline from_image(const BinaryImage& image, bool clockwise, std::size_t max_iterations,
                           double corner_threshold, double outset_ratio, double segment_length,
                           double splice_threshold);
  static Spline from_path_f64(const PathF& path, double splice_threshold);
  // Empty for 3 points or fewer; stops with "Invalid spline! Length must be 1+3n." otherwise
  // unless the length is 1 + 3n.
  std::string to_svg_string(bool close, PointF offset, std::optional<std::uint32_t> precision) const;
  // The same text appended to `out`.
  void append_svg(std::string& out, bool close, PointF offset, std::optional<std::uint32_t> precision) const;
};

// One cubic segment.
struct Bezier {
  PointF p0, c1, c2, p3;
};

// Least-squares cubic fit of the points within max_error, splitting where it strays; only the
// first curve of the split is made, which is all the spline fitter uses.
std::optional<Bezier> fit_first_curve(const std::vector<PointF>& points, double max_error);

}  // namespace velmora::clustrum
