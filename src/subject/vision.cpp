/*
 * Converts detector results measured in other coordinate systems into source pixels counted from
 * the top-left corner, and shrinks images before detection. Rectangles arrive as fractions with y
 * pointing up, while masks arrive as floats at a resolution of their own. No state is kept between
 * calls, so the functions can be used in any order.
 */
#include "subject/vision.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/resample.h"

namespace velmora::subject {

SubjectRect vision_rect_to_pixels(const NormalisedRect& r, std::uint32_t width, std::uint32_t height) {
  const double W = width, H = height;
  SubjectRect out;
  out.x = std::clamp(r.x * W, 0.0, W);
  // The vertical axis is flipped here: with r.y 0.1, r.height 0.3 and a height of 1000, the top
  // edge lands at (1 - 0.1 - 0.3) × 1000 = 600.
  out.y = std::clamp((1 - r.y - r.height) * H, 0.0, H);
  // The inner max keeps the upper bound of clamp from falling below 1, which would be undefined
  // behaviour. A rectangle starting at the right edge still gets a width of 1.
  out.width = std::clamp(r.width * W, 1.0, std::max(W - out.x, 1.0));
  out.height = std::clamp(r.height * H, 1.0, std::max(H - out.y, 1.0));
  return out;
}

std::optional<MaskStats> mask_buffer_stats(const FloatMaskView& mask, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t mw = mask.width, mh = mask.height;
  if (!mask.base || mw == 0 || mh == 0 || mask.bytes_per_row < std::size_t{mw} * 4) return std::nullopt;
  std::uint32_t min_x = UINT32_MAX, min_y = UINT32_MAX, max_x = 0, max_y = 0;
  std::uint64_t count = 0;
  double sx = 0, sy = 0, sw = 0;
  for (std::uint32_t y = 0; y < mh; ++y) {
    const std::uint8_t* row = mask.base + std::size_t{y} * mask.bytes_per_row;
    for (std::uint32_t x = 0; x < mw; ++x) {
      float v;
      std::memcpy(&v, row + std::size_t{x} * 4, 4);  // rows need not be float-aligned
      // NaN compares false with 0.5 and would be counted without the isfinite test.
      if (!std::isfinite(v) || v < 0.5f) continue;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
      ++count;
      const double w = std::min(v, 1.0f);
      sx += (x + 0.5) * w, sy += (y + 0.5) * w, sw += w;
    }
  }
  if (count == 0) return std::nullopt;
  const double W = width, H = height;
  const double kx = W / mw, ky = H / mh;
  MaskStats s;
  // max_x is inclusive, hence the + 1: columns 10 to 19 of a 100-wide mask over a 400-wide source
  // give kx 4, x 40 and width 40.
  s.bounds.width = std::clamp((max_x - min_x + 1) * kx, 1.0, W);
  s.bounds.height = std::clamp((max_y - min_y + 1) * ky, 1.0, H);
  s.bounds.x = std::min(min_x * kx, W);
  s.bounds.y = std::min(min_y * ky, H);
  s.centroid = sw > 0 ? SubjectPoint{std::clamp(sx / sw * kx, 0.0, W), std::clamp(sy / sw * ky, 0.0, H)}
                      : SubjectPoint{s.bounds.x + s.bounds.width / 2, s.bounds.y + s.bounds.height / 2};
  s.coverage = double(count) / (double(mw) * mh);
  return s;
}

Result<imaging::RgbaImage> downscale_for_detection(const imaging::RgbaImage& image, std::uint32_t longest) {
  const std::uint32_t side = std::max(image.width, image.height);
  // An empty image has side 0 and returns here as well, so the division below has a nonzero
  // divisor.
  if (longest >= side) return image;
  const double k = double(longest) / side;
  // The minimum of 1 matters for thin images: 5000 × 1 shrunk to 1000 has k 0.2, and its height
  // would round to 0.
  const auto w = static_cast<std::uint32_t>(std::max(1.0, std::round(k * image.width)));
  const auto h = static_cast<std::uint32_t>(std::max(1.0, std::round(k * image.height)));
  if (image.pixels.size() < std::size_t{image.width} * image.height * 4)
    return fail("cannot prepare detection buffer: {}", "source buffer shorter than its size");
  auto small = imaging::resample(image, w, h, {.kernel = imaging::ResampleKernel::Bilinear});
  if (!small) return fail("detection downsample failed: {}", small.error());
  if (small->pixels.size() < std::size_t{w} * h * 4) return fail("detection downsample buffer mismatch");
  return small;
}

Result<std::vector<SubjectRect>> detect_faces(const imaging::RgbaImage&) { return std::vector<SubjectRect>{}; }

}  // namespace velmora::subject
