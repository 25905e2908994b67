/*
 * Paints brush strokes as soft-edged capsules onto an alpha mask and, when one is given, an edge
 * map. Each stroke is converted from source to output pixels and split into segments, and the
 * pixels near a segment are blended by their distance from it. Strokes build on the result of
 * earlier ones, so their order matters.
 */
#include "cutout/strokes.h"

#include <algorithm>
#include <cmath>

namespace velmora::cutout {
namespace {

// Lengths in output pixels: full strength up to `core`, then a fall to nothing at `r`.
struct Brush {
  BrushMode mode;
  float r, core, feather;
};

// `edge` is either empty or at least as long as `mask`, so one index serves both.
struct Target {
  std::uint32_t w, h;
  std::span<std::uint8_t> mask;
  std::span<std::uint8_t> edge;
};

// The strength c follows a smoothstep curve. With r = 10, core = 5 and feather = 5, a distance of
// 7.5 gives u = 0.5 and c = 0.5, and a keep stroke lifts a pixel from 0 to 128.
void paint_pixel(const Brush& b, const Target& t, std::size_t i, float dist) {
  float c = 1.0f;
  if (dist > b.core) {
    const float u = std::clamp((b.r - dist) / b.feather, 0.0f, 1.0f);
    c = u * u * (3.0f - 2.0f * u);
  }
  const float a = t.mask[i] / 255.0f;
  if (b.mode == BrushMode::Keep) {
    t.mask[i] = static_cast<std::uint8_t>(std::min(std::trunc(255.0f * (a + c * (1.0f - a)) + 0.5f), 255.0f));
    // Only the stronger half of the brush decides the edge map; the faint rim leaves it as it was.
    if (!t.edge.empty() && c >= 0.5f) t.edge[i] = 255;
  } else if (b.mode == BrushMode::Erase) {
    t.mask[i] = static_cast<std::uint8_t>(std::min(std::trunc(255.0f * a * (1.0f - c) + 0.5f), 255.0f));
    if (!t.edge.empty() && c >= 0.5f) t.edge[i] = 0;
  } else if (!t.edge.empty()) {
    // Edge strokes ignore the softness and leave the mask alone.
    t.edge[i] = 128;
  }
}

void paint_capsule(const Brush& b, const Target& t, float x0, float y0, float x1, float y1) {
  const auto lo = [&](float a, float c) { return std::max(std::floor(std::min(a, c) - b.r), 0.0f); };
  const auto hi = [&](float a, float c, std::uint32_t size) {
    return std::min(std::ceil(std::max(a, c) + b.r), static_cast<float>(size) - 1.0f);
  };
  // A capsule wholly outside the image gives a box whose low bound exceeds its high one, which the
  // check below rejects.
  const float bx0 = lo(x0, x1), bx1 = hi(x0, x1, t.w), by0 = lo(y0, y1), by1 = hi(y0, y1, t.h);
  // Non-finite input (a NaN coordinate or radius) paints nothing rather than indexing at random.
  if (!std::isfinite(bx0 + bx1 + by0 + by1) || !(bx0 <= bx1) || !(by0 <= by1)) return;
  const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  for (auto row = static_cast<std::uint32_t>(by0); row <= static_cast<std::uint32_t>(by1); ++row) {
    for (auto col = static_cast<std::uint32_t>(bx0); col <= static_cast<std::uint32_t>(bx1); ++col) {
      const float cx = col + 0.5f, cy = row + 0.5f;
      float s = 0.0f;
      // Finds the nearest point on the segment. A segment of almost no length keeps s = 0 and
      // paints a disc, as for single-point strokes.
      if (len2 > 1e-6f) s = std::clamp(((cx - x0) * dx + (cy - y0) * dy) / len2, 0.0f, 1.0f);
      const float px = x0 + s * dx - cx, py = y0 + s * dy - cy;
      const float dist = std::sqrt(px * px + py * py);
      if (dist > b.r) continue;
      paint_pixel(b, t, std::size_t{row} * t.w + col, dist);
    }
  }
}

}  // namespace

bool any_stroke(std::span<const BrushStroke> strokes, BrushMode mode) {
  return std::any_of(strokes.begin(), strokes.end(), [&](const BrushStroke& s) { return s.mode == mode; });
}

void paint_strokes(std::span<const BrushStroke> strokes, std::uint32_t render_w, std::uint32_t render_h,
                   std::uint32_t output_w, std::uint32_t output_h, std::span<std::uint8_t> mask, float origin_x,
                   float origin_y, std::span<std::uint8_t> edge_map) {
  if (output_w == 0 || output_h == 0 || strokes.empty()) return;
  if (mask.size() < std::size_t{output_w} * output_h) return;
  const float sx = static_cast<float>(output_w) / static_cast<float>(std::max<std::uint32_t>(render_w, 1));
  const float sy = static_cast<float>(output_h) / static_cast<float>(std::max<std::uint32_t>(render_h, 1));
  // The mean of both scales keeps the brush round when they differ slightly through rounding.
  const float m = (sx + sy) / 2.0f;
  // An edge map shorter than the mask is treated as absent.
  const Target target{output_w, output_h, mask, edge_map.size() >= mask.size() ? edge_map : std::span<std::uint8_t>{}};
  for (const auto& stroke : strokes) {
    if (stroke.points.empty()) continue;
    const float r = std::max(m * stroke.radius, 1.0f);
    const float core = r * std::clamp(stroke.hardness, 0.0f, 1.0f);
    // The floor of 0.5 keeps the divisor in paint_pixel above zero at full hardness.
    const Brush brush{stroke.mode, r, core, std::max(r - core, 0.5f)};
    auto at = [&](const StrokePoint& p) { return std::pair{sx * (p.x - origin_x), sy * (p.y - origin_y)}; };
    if (stroke.points.size() == 1) {
      const auto [x, y] = at(stroke.points[0]);
      paint_capsule(brush, target, x, y, x, y);
      continue;
    }
    for (std::size_t i = 1; i < stroke.points.size(); ++i) {
      const auto [ax, ay] = at(stroke.points[i - 1]);
      const auto [bx, by] = at(stroke.points[i]);
      paint_capsule(brush, target, ax, ay, bx, by);
    }
  }
}

}  // namespace velmora::cutout
