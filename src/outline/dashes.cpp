// The dashed style's dashes: laid by arc length along the contour just beyond the base band, each
// drawn as a chain of at most 32 round-capped capsules touching only their bounding boxes.

#include <algorithm>
#include <cmath>

#include "outline/contour.h"
#include "outline/render.h"

namespace velmora::outline {
namespace {

// A closed line: c[i] is the distance from the start to p[i], and the last entry, equal to
// `total`, includes the edge back to p[0].
struct Polyline {
  std::vector<Point> p;
  std::vector<float> c;  // cumulative lengths, n + 1 entries
  float total = 0;
};

// Accepts lengths beyond either end by wrapping: with a total of 100, 105 means 5 and -5 means 95.
// `total` must not be zero; dash_mask skips such short loops before calling.
Point point_at_arc_length(const Polyline& line, float s) {
  const std::size_t n = line.p.size();
  float t = std::fmod(s, line.total);
  if (t < 0) t += std::fabs(line.total);
  // Finds the edge that contains t. With c = {0, 10, 30, 40} and t = 12 the search stops at 30, so
  // i = 1 and f = (12 - 10) / 20 = 0.1.
  const auto it = std::upper_bound(line.c.begin(), line.c.end(), t);
  std::size_t i = it == line.c.begin() ? 0 : static_cast<std::size_t>(it - line.c.begin()) - 1;
  i = std::min(i, n - 1);
  const float f = std::clamp((t - line.c[i]) / std::max(line.c[i + 1] - line.c[i], 1e-6f), 0.0f, 1.0f);
  const Point a = line.p[i], b = line.p[(i + 1) % n];
  return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
}

// Adds one thick round-ended line to the mask, `hw` being half its width. The loops cover just its
// bounding box clipped to the mask, so a line wholly outside costs nothing.
void capsule(std::vector<float>& mask, const CanvasRect& rect, Point a, Point b, float hw) {
  constexpr float kEdge = 0.85f;
  const float reach = hw + kEdge;
  const long x0 = std::max<long>(static_cast<long>(std::floor(std::min(a.x, b.x) - reach)), 0);
  const long x1 = std::min<long>(static_cast<long>(std::ceil(std::max(a.x, b.x) + reach)), long{rect.width} - 1);
  const long y0 = std::max<long>(static_cast<long>(std::floor(std::min(a.y, b.y) - reach)), 0);
  const long y1 = std::min<long>(static_cast<long>(std::ceil(std::max(a.y, b.y) + reach)), long{rect.height} - 1);
  const float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  for (long py = y0; py <= y1; ++py) {
    for (long px = x0; px <= x1; ++px) {
      const float qx = static_cast<float>(px) + 0.5f, qy = static_cast<float>(py) + 0.5f;
      float dist;
      // A line of almost no length is treated as a dot, since projecting onto it would divide by
      // nearly zero.
      if (len2 < 1e-6f) {
        dist = std::hypot(qx - a.x, qy - a.y);
      } else {
        const float t = std::clamp(((qx - a.x) * dx + (qy - a.y) * dy) / len2, 0.0f, 1.0f);
        dist = std::hypot(qx - (a.x + t * dx), qy - (a.y + t * dy));
      }
      if (dist >= reach) continue;
      float& v = mask[static_cast<std::size_t>(py) * rect.width + static_cast<std::size_t>(px)];
      // Coverage fades across a band of 0.85 on either side of the nominal edge, so hw = 3 fades
      // from 2.15 to 3.85. Taking the maximum instead of adding keeps overlapping pieces of one
      // dash from building up at their joints.
      v = std::max(v, 1 - smooth_step(hw - kEdge, reach, dist));
    }
  }
}

}  // namespace

// Limits each ratio before scaling by R, so with R = 1000 a base width ratio of 0.2 is held to
// 120. The values are positional and must follow the member order of DashGeometry.
DashGeometry dash_geometry(const OutlineConfig& c, float R) {
  return {std::clamp(c.dash_base_width_ratio, 0.0f, 0.12f) * R, std::clamp(c.dash_offset_ratio, 0.0f, 0.08f) * R,
          std::clamp(c.dash_stroke_ratio, 0.001f, 0.05f) * R, std::clamp(c.dash_length_ratio, 0.005f, 0.12f) * R,
          std::clamp(c.dash_gap_ratio, 0.005f, 0.12f) * R};
}

// Returns coverage from 0 to 1 for each pixel of `rect`. With no loops to follow, the mask is
// still full size and all zero.
std::vector<float> dash_mask(const PreparedOutline& p, const OutlineConfig& c, float R, const CanvasRect& rect) {
  std::vector<float> mask(std::size_t{rect.width} * rect.height, 0.0f);
  const DashGeometry g = dash_geometry(c, R);
  const float min_perimeter =
      static_cast<float>(p.ref_dim) / static_cast<float>(std::max(p.work_width, p.work_height)) * 0.04f;
  const auto loops =
      trace_contours(*p.small_field, p.small_width, p.small_height, std::max(g.base + g.offset, 0.5f), min_perimeter);
  if (g.stroke <= 0.1f || loops.empty()) return mask;
  const float hw = std::max(0.5f * g.stroke, 0.5f);
  // Dashes start at least one and a half strokes apart, which leaves room for the round caps.
  // Length 12, gap 8 and stroke 10 give period max(20, 15) = 20 and duty 12 / 20 = 0.6.
  const float period = std::max(g.length + g.gap, 1.5f * g.stroke);
  const float duty = std::clamp(g.length / std::max(g.length + g.gap, 0.0001f), 0.15f, 0.85f);
  for (const Loop& loop : loops) {
    if (loop.size() < 3) continue;
    // Loop points are fractions of the image; they are scaled to work pixels and shifted so that
    // the mask's top left corner is the origin.
    Polyline line;
    for (const Point& q : loop)
      line.p.push_back({q.x * static_cast<float>(p.work_width) - static_cast<float>(rect.left),
                        q.y * static_cast<float>(p.work_height) - static_cast<float>(rect.top)});
    const std::size_t n = line.p.size();
    line.c.assign(n + 1, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
      const Point a = line.p[i], b = line.p[(i + 1) % n];
      line.c[i + 1] = line.c[i] + std::hypot(b.x - a.x, b.y - a.y);
    }
    line.total = line.c[n];
    if (line.total < 2 * g.stroke) continue;
    // Fits a whole number of dashes round the loop so no cut-off dash appears where it closes. A
    // loop of 405 with period 20 gets 20 dashes, a step of 20.25 and, at duty 0.6, dashes 12.15
    // long.
    const long count = std::max<long>(std::lround(line.total / period), 3);
    const float step = line.total / static_cast<float>(count);
    const float L = duty * step;
    // Splits a dash into pieces so it follows bends. Length 12.15 with stroke 10 allows pieces of
    // 8, so k = 2.
    const int k = std::clamp(static_cast<int>(std::ceil(L / std::max(0.8f * g.stroke, 3.0f))), 1, 32);
    for (long j = 0; j < count; ++j) {
      const float s = static_cast<float>(j) * step;
      Point prev = point_at_arc_length(line, s);
      for (int i = 1; i <= k; ++i) {
        const Point next =
            point_at_arc_length(line, s + (static_cast<float>(i) / static_cast<float>(k)) * ((L + s) - s));
        capsule(mask, rect, prev, next, hw);
        prev = next;
      }
    }
  }
  return mask;
}

}  // namespace velmora::outline
