#pragma once
// The finished sticker from a prepared image and a style: background, offset silhouette, drop
// shadow, the style's band (solid, double, dashed, glow) and the subject, each an iso-band of the
// distance field with a smooth edge, on a window of the work canvas. Never fails.

#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/image.h"
#include "outline/prepared.h"
#include "outline/request.h"

namespace velmora::outline {

struct Reach {
  float reach = 0;  // how far outside the subject the style draws, with 2 pixels for the edge
  float base = 0;   // where the drawn band ends, which the shadow grows the subject by
};
Reach style_reach(const OutlineConfig& config, float R);

struct CanvasRect {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
};
CanvasRect output_rect(const PreparedOutline& prepared, const OutlineConfig& config);

imaging::RgbaImage render_outline(const PreparedOutline& prepared, const OutlineConfig& config);

// t²(3 − 2t) of the clamped position of x between e0 and e1; a step at e1 when they meet.
inline float smooth_step(float e0, float e1, float x) {
  if (std::fabs(e1 - e0) < 1e-6f) return x < e1 ? 0.0f : 1.0f;
  float t = (x - e0) / (e1 - e0);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * (3 - 2 * t);
}

struct DashGeometry {
  float base = 0;    // Bd
  float offset = 0;  // Do
  float stroke = 0;  // Ds
  float length = 0;  // Dl
  float gap = 0;     // Dg
};
DashGeometry dash_geometry(const OutlineConfig& config, float R);

// The dashes' coverage over the output canvas (cropW × cropH at left, top of the work canvas).
std::vector<float> dash_mask(const PreparedOutline& prepared, const OutlineConfig& config, float R,
                             const CanvasRect& rect);

}  // namespace velmora::outline
