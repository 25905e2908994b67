#pragma once
// A traced shape: its outer boundary, then its holes (and, for a colour shape, the same for each
// of its pieces), each a polyline or a spline in image coordinates.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "clustrum/path/spline.h"

namespace velmora::clustrum {

using CompoundPathElement = std::variant<PathI, PathF, Spline>;

struct CompoundPath {
  std::vector<CompoundPathElement> paths;
  // The text relative to the first point, and offset + that point (where the text starts).
  std::pair<std::string, PointF> to_svg_string(bool close, PointF offset, std::optional<std::uint32_t> precision) const;
};

// The compound path of a one-bit image, its points shifted by offset: outer boundary walked
// clockwise, holes counter-clockwise.
CompoundPath image_to_compound_path(PointI offset, const BinaryImage& image, PathMode mode, std::size_t max_iterations,
                                    double corner_threshold, double segment_length, double splice_threshold);
std::vector<PathI> image_to_paths(const BinaryImage& image, PathMode mode);
std::vector<Spline> image_to_splines(const BinaryImage& image, std::size_t max_iterations, double corner_threshold,
                                     double segment_length, double splice_threshold);

// A labelled cluster of a black-and-white trace as one compound path.
CompoundPath to_compound_path(const BinaryCluster& cluster, PathMode mode, std::size_t max_iterations,
                              double corner_threshold, double segment_length, double splice_threshold);

}  // namespace velmora::clustrum
