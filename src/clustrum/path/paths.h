#pragma once
// Closed boundary paths along pixel edges, their simplification to polygons and smoothing, and
// their SVG path text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clustrum/binary_image.h"
#include "clustrum/point.h"

namespace velmora::clustrum {

enum class PathMode { Pixel = 0, Polygon = 1, Spline = 2 };

template <class P>
struct Path {
  std::vector<P> points;
};
using PathI = Path<PointI>;
using PathF = Path<PointF>;

// The outline of the shape holding the image's first set pixel, in corner coordinates, closed
// (its last point repeats the first); empty without a set pixel. Polygon mode drops staircases
// and reduces by penalty; the other modes return the walked outline.
PathI image_to_path(const BinaryImage& image, bool clockwise, PathMode mode);
PathI drop_staircase(const PathI& path, bool clockwise);
PathI reduce_by_penalty(const PathI& path);
// Corner-preserving subdivision of a closed path; stops when max_iterations is 0.
PathF smooth(const PathI& path, double corner_threshold, double outset_ratio, double segment_length,
             std::size_t max_iterations);

// The angle of a direction in (−π, π], negative when y is (−0 counts); NaN for a zero vector.
double direction_angle(PointF v);
// The turn at B between A → B and B → C, in (−π, π]; NaN for a zero-length side.
double turn_angle(PointF a, PointF b, PointF c);
// Turn of every distinct point of a closed path, its neighbours wrapping around.
std::vector<double> closed_path_turns(const std::vector<PointF>& points);

// "M{} L{} … Z " with origin added to every point; a closed path leaves out its repeated last point.
std::string to_svg_string(const PathI& path, bool close, PointI origin);
std::string to_svg_string(const PathF& path, bool close, PointF origin, std::optional<std::uint32_t> precision);
// The same text appended to `out`.
void append_svg(std::string& out, const PathI& path, bool close, PointI origin);
void append_svg(std::string& out, const PathF& path, bool close, PointF origin, std::optional<std::uint32_t> precision);

// Number text of path coordinates: shortest round-trip form without precision; fixed-point with
// trailing zeros trimmed with one. Stops with "Formatting argument out of range" past 65535.
std::string number_format(double value, std::optional<std::uint32_t> precision);
void append_number(std::string& out, double value, std::optional<std::uint32_t> precision);

}  // namespace velmora::clustrum
