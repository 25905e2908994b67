// Polygon mode: unit staircases removed, then points dropped while no chord strays far from them.

#include <cmath>
#include <cstdlib>

#include "clustrum/path/paths.h"

namespace velmora::clustrum {

namespace {

// Thins a closed pixel outline by building a new path that keeps the first and last points, so it
// stays closed. drop_staircase judges each point by its two neighbours in the input;
// reduce_by_penalty stretches a chord from the last kept point until a skipped point lies too far
// off.
std::int64_t manhattan(PointI a, PointI b) { return std::llabs(std::int64_t{a.x} - b.x) + std::llabs(std::int64_t{a.y} - b.y); }

double distance(PointI a, PointI b) { return norm(to_f64(a - b)); }

// Squared triangle area over the chord, by Heron's formula; NaN (rounding below zero, or a zero chord) is 0.
double penalty(PointI a, PointI p, PointI c) {
  const double ap = distance(a, p), pc = distance(p, c), ca = distance(c, a);
  const double s = (ap + pc + ca) / 2;
  const double area = std::sqrt(s * (s - ap) * (s - pc) * (s - ca));
  const double value = area * area / ca;
  return std::isnan(value) ? 0.0 : value;
}

}  // namespace

PathI drop_staircase(const PathI& path, bool clockwise) {
  PathI out;
  const auto& p = path.points;
  if (p.empty()) return out;
  out.points.push_back(p[0]);
  const std::size_t n = p.size();
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const PointI prev = p[j], cur = p[j + 1];
    if (j + 1 == n - 1) {
      out.points.push_back(cur);
      continue;
    }
    const PointI next = p[j + 2];
    if (manhattan(cur, prev) != 1 && manhattan(next, cur) != 1) {
      out.points.push_back(cur);
      continue;
    }
    const std::int64_t cross = std::int64_t{cur.x - prev.x} * (next.y - prev.y) -
                               std::int64_t{cur.y - prev.y} * (next.x - prev.x);
    // Clockwise, (0,0), (1,0), (1,1) gives cross 1 and keeps (1,0); (1,0), (1,1), (2,1) gives -1
    // and drops (1,1). Points in line give 0 and are dropped.
    if (cross != 0 && (clockwise ? cross > 0 : cross < 0)) out.points.push_back(cur);
  }
  return out;
}

PathI reduce_by_penalty(const PathI& path) {
  const auto& p = path.points;
  const std::size_t n = p.size();
  if (n <= 2) return path;
  PathI out;
  out.points.push_back(p[0]);
  std::size_t last = 0;
  for (std::size_t i = 2; i < n; ++i) {
    double worst = 0;
    for (std::size_t k = last + 1; k < i; ++k) worst = std::max(worst, penalty(p[last], p[k], p[i]));
    // For (0,0), (3,1), (6,0) the area is 3 and the penalty 9/6 = 1.5, so the point before p[i] is
    // kept and becomes the new anchor.
    if (worst >= 1.0) {
      out.points.push_back(p[i - 1]);
      last = i - 1;
    }
    if (i == n - 1) out.points.push_back(p[i]);
  }
  return out;
}

}  // namespace velmora::clustrum
