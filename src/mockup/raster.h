#pragma once
// The drawing primitives of the mockup renderer: rounding, straight-alpha source-over, Lanczos
// resampling, rotated drawing, the rounded-rectangle distance and its anti-aliased fill, and the
// three-round box blur shared by backgrounds and shadows.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "imaging/image.h"
#include "imaging/resample.h"

namespace velmora::mockup {

using imaging::RgbaImage;

// Nearest whole number, halves away from zero.
inline std::int64_t round_half_away(double v) { return std::llround(v); }
inline std::uint8_t clamp_u8(double v) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(round_half_away(v), 0, 255)); }

inline double smoothstep(double t) { return t * t * (3 - 2 * t); }
inline double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
// Signed distance of (px, py), measured from the rectangle's centre; negative inside.
inline double rounded_rect_distance(double px, double py, double hx, double hy, double r) {
  const double qx = std::abs(px) - (hx - r), qy = std::abs(py) - (hy - r);
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}
// Full at d = -0.75, none at d = 0.75.
inline double edge_coverage(double d) { return 1 - smoothstep(clamp01((d + 0.75) / 1.5)); }

// Reads a file whole; the system's error text on failure.
Result<imaging::Bytes> read_whole_file(const std::string& path);
// A file the user named (a screenshot, a backdrop), read the safe way: only a regular file, never
// waiting on a FIFO. The failure is the reason alone, for the caller's own message.
Result<std::vector<std::uint8_t>> read_user_file(const std::string& path);

RgbaImage transparent_image(std::uint32_t width, std::uint32_t height);

// Source-over of one straight-alpha colour with alpha `a` (0 to 1) onto a pixel.
void blend_pixel(std::uint8_t* dst, std::uint8_t r, std::uint8_t g, std::uint8_t b, double a);
// Source-over of src onto dst at (x, y), clipped to dst.
void blend_over(RgbaImage& dst, const RgbaImage& src, std::int64_t x, std::int64_t y);
// src turned by `degrees` (clockwise on screen) about (cx, cy) of dst, bilinear.
void draw_rotated(RgbaImage& dst, const RgbaImage& src, double cx, double cy, double degrees);

// Lanczos 3 from the whole image or a fractional box to exactly width × height (each at least 1).
Result<RgbaImage> resize_rgba(const RgbaImage& src, const std::optional<imaging::SourceBox>& box,
                              std::uint32_t width, std::uint32_t height);

// 90 degrees counter-clockwise: (x, y) of a w-wide image moves to (y, w - 1 - x).
std::vector<std::uint8_t> rotate_plane_ccw(const std::vector<std::uint8_t>& plane, std::uint32_t w, std::uint32_t h);
RgbaImage rotate_rgba_ccw(const RgbaImage& image);

struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
};
// An opaque rounded rectangle with anti-aliased edges, blended over.
void fill_rounded_rect(RgbaImage& image, Rgb8 colour, double x, double y, double w, double h, double radius);

// Three rounds of a running-sum box blur, radius from sigma.
std::vector<float> box_blur_plane(const std::vector<float>& plane, std::uint32_t width, std::uint32_t height,
                                  double sigma);

}  // namespace velmora::mockup
