/*
 * Gives integer and double points one template with component-wise arithmetic; scaling, length and
 * dot product take only the double form, which integer points reach through to_f64.
 */
#pragma once
// Points of the tracing library: pixel corners in integers, smoothed outlines in doubles.

#include <cmath>
#include <cstdint>

namespace velmora::clustrum {

template <class T>
struct Point2 {
  T x{};
  T y{};
  friend Point2 operator+(Point2 a, Point2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Point2 operator-(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
  // Exact even for doubles: points that differ by rounding compare unequal.
  friend bool operator==(Point2 a, Point2 b) { return a.x == b.x && a.y == b.y; }
};

using PointI = Point2<std::int32_t>;
using PointF = Point2<double>;

inline PointF to_f64(PointI p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }
inline PointF scale(PointF p, double s) { return {p.x * s, p.y * s}; }
inline double norm(PointF p) { return std::sqrt(p.x * p.x + p.y * p.y); }
inline double dot(PointF a, PointF b) { return a.x * b.x + a.y * b.y; }

}  // namespace velmora::clustrum
