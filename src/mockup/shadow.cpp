/*
 * Darkens the canvas under a device with two black layers, a wide one shifted down and a tight one
 * close to the shape. Both drawing functions first pass the configuration through resolve_shadow
 * and draw nothing when it yields no parameters. One takes a coverage mask, stamps it into a small
 * grid, blurs it twice and reads it back at canvas size; the other computes the layers per pixel
 * from the distance to a rounded rectangle. They blend straight into the canvas, so the device has
 * to be drawn afterwards.
 */
#include "mockup/shadow.h"

#include <algorithm>
#include <cmath>

namespace velmora::mockup {

// Soft takes the configured numbers as they are, while the stronger presets multiply them, all
// within limits. The default opacity of 0.26 becomes about 0.30 for Floating and 0.38 for
// Dramatic. Negative offsets are raised to the lower limit, so the shadow does not move upwards.
std::optional<ShadowParams> resolve_shadow(const MockupShadowConfig& c) {
  const double o = c.opacity, b = c.blur_ratio, f = c.offset_y_ratio;
  ShadowParams p;
  switch (c.preset) {
    case MockupShadowPreset::None:
      return std::nullopt;
    case MockupShadowPreset::Soft:
      p = {std::clamp(o, 0.0, 1.0), std::clamp(b, 0.005, 0.2), std::min(std::max(f, 0.0), 0.15)};
      break;
    case MockupShadowPreset::Floating:
      p = {std::clamp(1.15 * o, 0.0, 0.95), std::clamp(1.45 * b, 0.01, 0.22), std::min(std::max(1.65 * f, 0.01), 0.18)};
      break;
    case MockupShadowPreset::Dramatic:
      p = {std::clamp(1.45 * o, 0.0, 0.95), std::clamp(1.8 * b, 0.015, 0.25), std::min(std::max(2 * f, 0.015), 0.2)};
      break;
  }
  if (p.opacity <= 0.001) return std::nullopt;
  return p;
}

namespace {

inline void paint_shadow(std::uint8_t* d, double alpha) {
  alpha = std::min(alpha, 1.0);
  // An alpha this small is about half a step of an 8-bit channel, so blending it would change next
  // to nothing.
  if (alpha <= 0.002) return;
  blend_pixel(d, 0, 0, 0, alpha);
}

// Bilinear sample; outside the grid 0, the second neighbour clamped to the last column or row.
double sample(const std::vector<float>& plane, std::uint32_t gw, std::uint32_t gh, double gx, double gy) {
  if (gx < 0 || gy < 0 || gx > gw - 1.0 || gy > gh - 1.0) return 0;
  const auto x0 = static_cast<std::uint32_t>(gx), y0 = static_cast<std::uint32_t>(gy);
  const std::uint32_t x1 = std::min(x0 + 1, gw - 1), y1 = std::min(y0 + 1, gh - 1);
  const double tx = gx - x0, ty = gy - y0;
  auto at = [&](std::uint32_t x, std::uint32_t y) { return static_cast<double>(plane[static_cast<std::size_t>(y) * gw + x]); };
  return (at(x0, y0) * (1 - tx) + at(x1, y0) * tx) * (1 - ty) + (at(x0, y1) * (1 - tx) + at(x1, y1) * tx) * ty;
}

}  // namespace

// The mask is stretched over the box x, y, w, h and turned about the box's centre, so its own
// resolution need not match the device's size.
void draw_mask_shadow(RgbaImage& canvas, const std::vector<std::uint8_t>& mask, std::uint32_t mask_w,
                      std::uint32_t mask_h, double x, double y, double w, double h, const MockupShadowConfig& config,
                      double angle_deg) {
  const auto params = resolve_shadow(config);
  if (!params || mask_w == 0 || mask_h == 0 || canvas.width == 0 || canvas.height == 0) return;
  const double W = canvas.width, H = canvas.height;
  // Limits the grid's longer side to 512, which bounds the cost of the blur: a canvas of 1920 by
  // 1440 gives 512 by 384. Smaller canvases keep their own size.
  const double c = std::min(512.0 / std::max({W, H, 512.0}), 1.0);
  const auto gw = static_cast<std::uint32_t>(std::max<std::int64_t>(round_half_away(c * W), 16));
  const auto gh = static_cast<std::uint32_t>(std::max<std::int64_t>(round_half_away(c * H), 16));
  std::vector<float> grid(static_cast<std::size_t>(gw) * gh, 0.f);
  const double a = angle_deg * 0.017453292;
  const double sa = std::sin(a), ca = std::cos(a);
  const double dcx = (x + w / 2) * c, dcy = (y + h / 2) * c;
  const double ew = std::max(c * w, 1.0), eh = std::max(c * h, 1.0);
  for (std::uint32_t gy = 0; gy < gh; ++gy) {
    for (std::uint32_t gx = 0; gx < gw; ++gx) {
      const double dx = gx + 0.5 - dcx, dy = gy + 0.5 - dcy;
      // Turns the cell's centre back into the unrotated box, where 0 to 1 spans the mask. Going
      // from grid to mask fills each covered cell, whereas stamping mask pixels forward could
      // leave holes. The nearest mask pixel is enough because the blur follows.
      const double U = (sa * dy + ca * dx) / ew + 0.5, V = (ca * dy - sa * dx) / eh + 0.5;
      if (U < 0 || U > 1 || V < 0 || V > 1) continue;
      const auto mx = std::min<std::int64_t>(round_half_away(U * (mask_w - 1)), mask_w - 1);
      const auto my = std::min<std::int64_t>(round_half_away(V * (mask_h - 1)), mask_h - 1);
      grid[static_cast<std::size_t>(gy) * gw + gx] = mask[static_cast<std::size_t>(my) * mask_w + mx] / 255.f;
    }
  }
  // From here the lengths are in grid cells. A device 1200 long on a canvas 1920 wide has L = 320,
  // so the default ratios give a sigma of 14.4 and shifts of 8 and 2 cells.
  const double L = c * std::max(w, h);
  const double sigma = std::max(params->blur_ratio * L, 1.0);
  const auto key = box_blur_plane(grid, gw, gh, sigma);
  const auto contact = box_blur_plane(grid, gw, gh, std::max(0.28 * sigma, 1.0));
  const double key_shift = static_cast<double>(round_half_away(params->offset_y_ratio * L));
  const double contact_shift = static_cast<double>(round_half_away(0.22 * params->offset_y_ratio * L));
  const double o = params->opacity;
  for (std::uint32_t py = 0; py < canvas.height; ++py) {
    const double gy = (gh / H) * (py + 0.5) - 0.5;
    for (std::uint32_t px = 0; px < canvas.width; ++px) {
      const double gx = (gw / W) * (px + 0.5) - 0.5;
      // Reading the plane further up by the shift moves the shadow down on the canvas.
      const double k = sample(key, gw, gh, gx, gy - key_shift);
      const double t = sample(contact, gw, gh, gx, gy - contact_shift);
      if (k <= 0 && t <= 0) continue;
      // Combines the layers as two sheets laid over each other, so the sum cannot pass 1. With o =
      // 0.26 and both samples at 1 this is 1 - 0.797 * 0.883, about 0.30.
      const double alpha = 1 - (1 - 0.78 * o * k) * (1 - 0.45 * o * t);
      paint_shadow(&canvas.pixels[(static_cast<std::size_t>(py) * canvas.width + px) * 4], alpha);
    }
  }
}

void draw_rect_shadow(RgbaImage& canvas, double x, double y, double w, double h, const MockupShadowConfig& config,
                      double corner_radius, double angle_deg) {
  const auto params = resolve_shadow(config);
  if (!params) return;
  const double L = std::max(w, h);
  const double B = std::max(params->blur_ratio * L, 2.0);
  const double O = params->offset_y_ratio * L;
  const double B2 = std::max(0.3 * B, 1.5);
  // A radius above half a side would make the distance function describe no real rectangle.
  const double r = std::min({corner_radius, w / 2, h / 2});
  const double a = angle_deg * 0.017453292;
  const double sa = std::sin(a), ca = std::cos(a);
  const double cx = x + w / 2, cy = y + h / 2;
  // Half the size of the upright box around the rotated rectangle; it limits the loops to pixels
  // the shadow can reach.
  const double ex = std::abs(ca) * w / 2 + std::abs(sa) * h / 2, ey = std::abs(sa) * w / 2 + std::abs(ca) * h / 2;
  // The key layer ends 1.45 B outside its outline, so 2.6 B plus the shift leaves room to spare. A
  // shape wholly off the canvas yields an empty range below.
  const double grow = std::ceil(O + 2.6 * B);
  const auto x0 = static_cast<std::int64_t>(std::max(std::floor(cx - ex - grow), 0.0));
  const auto x1 = static_cast<std::int64_t>(std::min(std::ceil(cx + ex + grow), double(canvas.width)));
  const auto y0 = static_cast<std::int64_t>(std::max(std::floor(cy - ey - grow), 0.0));
  const auto y1 = static_cast<std::int64_t>(std::min(std::ceil(cy + ey + grow), double(canvas.height)));
  const double o = params->opacity;
  auto distance = [&](double px, double py, double shift) {
    const double dx = px - cx, dy = py - (cy + shift);
    return rounded_rect_distance(ca * dx + sa * dy, ca * dy - sa * dx, w / 2, h / 2, r);
  };
  for (std::int64_t py = y0; py < y1; ++py) {
    for (std::int64_t px = x0; px < x1; ++px) {
      const double dk = distance(px + 0.5, py + 0.5, O), dc = distance(px + 0.5, py + 0.5, 0.24 * O);
      // Full strength up to 0.65 B inside the outline, fading to nothing at 1.45 B outside. For a
      // B of 32 that is from 20.8 pixels inside to 46.4 outside.
      const double key = 1 - smoothstep(clamp01((dk + 0.65 * B) / (2.1 * B)));
      const double contact = 1 - smoothstep(clamp01((dc + 0.5 * B2) / (1.85 * B2)));
      const double alpha = 1 - (1 - 0.78 * o * key) * (1 - 0.45 * o * contact);
      paint_shadow(&canvas.pixels[(static_cast<std::size_t>(py) * canvas.width + px) * 4], alpha);
    }
  }
}

}  // namespace velmora::mockup
