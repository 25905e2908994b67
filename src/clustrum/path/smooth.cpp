// Spline mode's first step: a polygon subdivided between its corners, each new point pushed
// outwards a little, until every segment is short.

#include <cmath>

#include "clustrum/path/paths.h"
#include "clustrum/stop.h"

namespace velmora::clustrum {

namespace {

// Turns a closed polygon into a denser, rounder one. smooth marks the corners once from the turn
// at each point, then runs subdivide_once until no new half edge is too long or the iterations run
// out. Points carry a repeated closing point while corners has one flag per distinct point, and
// both must stay in step from round to round.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kEpsilon = 2.220446049250313e-16;

struct Subdivided {
  std::vector<PointF> points;
  std::vector<bool> corners;
  bool can_stop = true;
};

Subdivided subdivide_once(const std::vector<PointF>& p, const std::vector<bool>& corners, double outset_ratio,
                          double segment_length) {
  Subdivided out;
  const std::size_t n = p.size();
  const std::size_t d = n - 1;
  for (std::size_t j = 0; j < d; ++j) {
    out.points.push_back(p[j]);
    out.corners.push_back(corners[j]);
    const std::size_t nx = (j + 1) % d;
    const double len = norm(p[j] - p[nx]);
    if (len <= segment_length) continue;
    const std::size_t prev = j == 0 ? n - 2 : j - 1;
    const std::size_t nx2 = nx + 1 == d ? 0 : nx + 1;
    if (norm(p[prev] - p[j]) / len >= 2 || norm(p[nx2] - p[nx]) / len >= 2) continue;
    // An edge between two corners stays straight, however long it is.
    if (corners[j] && corners[nx]) continue;
    // A corner stands in for the neighbour beyond it, so the shape past a corner does not affect
    // the new point.
    const std::size_t g = corners[j] ? j : prev;
    const std::size_t h = corners[nx] ? nx : nx2;
    PointF mid = scale(p[j] + p[nx], 0.5);
    const PointF o = mid - scale(p[g] + p[h], 0.5);
    const double r = norm(o) / outset_ratio;
    // With ratio 8, an edge (0,0) to (8,0) and neighbours (-4,4) and (12,4) give mid (4,0) and o
    // (0,-4), so mid moves by 0.5 to (4,-0.5).
    if (r >= kEpsilon) mid = mid + scale(o, r / norm(o));
    out.points.push_back(mid);
    out.corners.push_back(false);
    // Only edges that were split can ask for another round; long edges skipped above do not.
    if (norm(p[j] - mid) > segment_length || norm(p[nx] - mid) > segment_length) out.can_stop = false;
  }
  out.points.push_back(out.points.front());
  return out;
}

}  // namespace

double direction_angle(PointF v) {
  const double length = norm(v);
  const double angle = std::acos(v.x / length);
  return std::signbit(v.y / length) ? -angle : angle;
}

double turn_angle(PointF a, PointF b, PointF c) {
  const double a1 = direction_angle(b - a);
  const double a2 = direction_angle(c - b);
  // Going from 135 to -135 degrees, a2 becomes 225 and the turn is 90, not -270.
  double turn = (a1 > a2 ? a2 + kTwoPi : a2) - a1;
  if (turn > kPi) turn -= kTwoPi;
  return turn;
}

std::vector<double> closed_path_turns(const std::vector<PointF>& p) {
  std::vector<double> turns;
  const std::size_t n = p.size();
  if (n < 2) return turns;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // p[n - 1] repeats p[0], so the point before the first is p[n - 2].
    const std::size_t prev = i == 0 ? n - 2 : i - 1;
    const std::size_t next = i == n - 2 ? 0 : i + 1;
    turns.push_back(turn_angle(p[prev], p[i], p[next]));
  }
  return turns;
}

PathF smooth(const PathI& path, double corner_threshold, double outset_ratio, double segment_length,
             std::size_t max_iterations) {
  if (max_iterations == 0) stop("assertion failed: max_iterations > 0");
  PathF out;
  for (const PointI q : path.points) out.points.push_back(to_f64(q));
  // A single point would make d zero in subdivide_once, and its modulo would divide by zero.
  if (out.points.size() < 2) return out;
  std::vector<bool> corners;
  for (const double turn : closed_path_turns(out.points)) corners.push_back(std::abs(turn) >= corner_threshold);
  for (std::size_t i = 0; i < max_iterations; ++i) {
    Subdivided next = subdivide_once(out.points, corners, outset_ratio, segment_length);
    out.points = std::move(next.points);
    corners = std::move(next.corners);
    if (next.can_stop) break;
  }
  return out;
}

}  // namespace velmora::clustrum
