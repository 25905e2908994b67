/*
 * Reads files and draws on straight-alpha RGBA images held as four bytes per pixel, row by row.
 * The blending functions share one compositing rule, `compose`, and skip it where the result is
 * plain; draw_rotated applies the same rule to colour it has already weighted. The quarter turns
 * move pixels without resampling, and the blur works on a separate float plane in alternating
 * horizontal and vertical passes. Nothing is kept between calls, so results depend on the
 * arguments and, for the readers, on the file.
 */
#include "mockup/raster.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/paths.h"
#include "core/source_file.h"

namespace velmora::mockup {

Result<imaging::Bytes> read_whole_file(const std::string& path) {
  // The deleter closes the file on each return path, and unique_ptr does not call it for a null
  // pointer, so a failed open needs no cleanup.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return fail(std::strerror(errno));
  imaging::Bytes bytes;
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.insert(bytes.end(), buffer, buffer + n);
    // A short read means end of file or an error, and ferror below tells them apart. A file of
    // exactly 65536 bytes fills the buffer once and needs a second read, which returns 0.
    if (n < sizeof buffer) break;
  }
  // EIO stands in when errno is 0, so that a failure is not reported with the text for success.
  if (std::ferror(file.get())) return fail(std::strerror(errno ? errno : EIO));
  return bytes;
}

Result<std::vector<std::uint8_t>> read_user_file(const std::string& path) {
  const ResolvedPath named = name_path(path);
  auto bytes = read_source(named);
  if (bytes) return std::move(*bytes);
  // "cannot read {display}: {reason}": keep the reason.
  const std::string prefix = "cannot read " + named.display + ": ";
  // A message without the expected prefix is passed on whole. Callers add their own "cannot read"
  // text, so leaving the prefix in would print it twice.
  std::string text = std::move(bytes).error();
  return fail(text.starts_with(prefix) ? text.substr(prefix.size()) : text);
}

// The zero fill is needed because the new image's pixels are uninitialised, and blending reads the
// destination's alpha before it writes.
RgbaImage transparent_image(std::uint32_t width, std::uint32_t height) {
  RgbaImage image = RgbaImage::uninitialised(width, height);
  std::fill(image.pixels.begin(), image.pixels.end(), 0);
  return image;
}

namespace {

// The compositing rule on one pixel, colour already premultiplied-free.
inline void compose(std::uint8_t* d, double sr, double sg, double sb, double m) {
  // `o` is what remains of the destination's alpha under the source, `t` the resulting alpha. With
  // m = 0.5, a source channel of 240 and a black destination of alpha 51, o is 0.1 and t is 0.6;
  // the channel becomes 120 / 0.6 = 200 and the alpha 153.
  const double o = (1 - m) * d[3] / 255.0;
  const double t = m + o;
  // Keeps the divisions below away from zero; a pixel this faint becomes fully transparent black.
  if (t <= 0.000001) {
    d[0] = d[1] = d[2] = d[3] = 0;
    return;
  }
  d[0] = clamp_u8((m * sr + o * d[0]) / t);
  d[1] = clamp_u8((m * sg + o * d[1]) / t);
  d[2] = clamp_u8((m * sb + o * d[2]) / t);
  d[3] = clamp_u8(t * 255);
}

}  // namespace

void blend_pixel(std::uint8_t* dst, std::uint8_t r, std::uint8_t g, std::uint8_t b, double a) {
  if (a <= 0) return;
  if (a >= 1) {
    dst[0] = r, dst[1] = g, dst[2] = b, dst[3] = 255;
    return;
  }
  compose(dst, r, g, b, a);
}

// Offsets may be negative. A source 100 wide at x = -30 on a destination 50 wide covers px 0 to 49
// and reads source columns 30 to 79. Without overlap the bounds cross and the loops do not run.
void blend_over(RgbaImage& dst, const RgbaImage& src, std::int64_t x, std::int64_t y) {
  const std::int64_t x0 = std::max<std::int64_t>(x, 0), y0 = std::max<std::int64_t>(y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(x + src.width, dst.width);
  const std::int64_t y1 = std::min<std::int64_t>(y + src.height, dst.height);
  for (std::int64_t py = y0; py < y1; ++py) {
    for (std::int64_t px = x0; px < x1; ++px) {
      const std::uint8_t* s = &src.pixels[(static_cast<std::size_t>(py - y) * src.width + (px - x)) * 4];
      std::uint8_t* d = &dst.pixels[(static_cast<std::size_t>(py) * dst.width + px) * 4];
      if (s[3] == 0) continue;
      // An opaque source or an empty destination leaves the source pixel as the result, so it is
      // copied without rounding.
      if (s[3] == 255 || d[3] == 0) {
        std::memcpy(d, s, 4);
        continue;
      }
      compose(d, s[0], s[1], s[2], s[3] / 255.0);
    }
  }
}

// Works backwards: each destination pixel in the turned image's bounding box is mapped into the
// source and sampled there, which leaves no holes as forward mapping could.
void draw_rotated(RgbaImage& dst, const RgbaImage& src, double cx, double cy, double degrees) {
  const double a = degrees * 0.017453292;
  const double s = std::sin(a), c = std::cos(a);
  const double w = src.width, h = src.height;
  // Half the extent of the turned rectangle, plus two pixels for the soft edge. A 100 × 50 source
  // at 90 degrees gives ex = 27 and ey = 52.
  const double ex = std::abs(c) * w / 2 + std::abs(s) * h / 2 + 2;
  const double ey = std::abs(s) * w / 2 + std::abs(c) * h / 2 + 2;
  const std::int64_t bx0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(cx - ex)), 0);
  const std::int64_t bx1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(cx + ex)), dst.width);
  const std::int64_t by0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(cy - ey)), 0);
  const std::int64_t by1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(cy + ey)), dst.height);
  for (std::int64_t py = by0; py < by1; ++py) {
    for (std::int64_t px = bx0; px < bx1; ++px) {
      // The halves move between pixel corners and pixel centres. Unturned and with the centre at x
      // + w / 2, sx comes out as px - x, a whole source column.
      const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
      const double sx = w / 2 + c * dx + s * dy - 0.5;
      const double sy = h / 2 + c * dy - s * dx - 0.5;
      if (sx < -1 || sx > w || sy < -1 || sy > h) continue;
      const double fx = std::floor(sx), fy = std::floor(sy);
      const double tx = sx - fx, ty = sy - fy;
      double acc[3] = {0, 0, 0}, cov = 0;
      for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
          const std::int64_t nx = static_cast<std::int64_t>(fx) + i, ny = static_cast<std::int64_t>(fy) + j;
          if (nx < 0 || ny < 0 || nx >= src.width || ny >= src.height) continue;
          // Colour is weighted by alpha as well as distance, so transparent neighbours do not tint
          // the edge. Neighbours outside the source add no coverage, which fades the border.
          const double wgt = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
          const std::uint8_t* p = &src.pixels[(static_cast<std::size_t>(ny) * src.width + nx) * 4];
          const double al = p[3] / 255.0 * wgt;
          acc[0] += p[0] * al, acc[1] += p[1] * al, acc[2] += p[2] * al;
          cov += al;
        }
      }
      if (cov <= 0.001) continue;
      std::uint8_t* d = &dst.pixels[(static_cast<std::size_t>(py) * dst.width + px) * 4];
      const double o = (1 - cov) * d[3] / 255.0;
      const double t = cov + o;
      if (t <= 0.000001) continue;
      // `acc` already contains the coverage, so it is not multiplied by it again as `compose`
      // would do.
      for (int k = 0; k < 3; ++k) d[k] = clamp_u8((acc[k] + o * d[k]) / t);
      d[3] = clamp_u8(t * 255);
    }
  }
}

Result<RgbaImage> resize_rgba(const RgbaImage& src, const std::optional<imaging::SourceBox>& box,
                              std::uint32_t width, std::uint32_t height) {
  width = std::max(width, 1u);
  height = std::max(height, 1u);
  // Returns an unchanged copy when there is nothing to scale. A given box goes through the
  // resampler even at equal size.
  if (!box && src.width == width && src.height == height) return src;
  imaging::ResampleOptions options;
  options.box = box;
  return imaging::resample(src, width, height, options);
}

std::vector<std::uint8_t> rotate_plane_ccw(const std::vector<std::uint8_t>& plane, std::uint32_t w, std::uint32_t h) {
  // The new image is h wide and w high; (x, y) lands at (y, w - 1 - x).
  std::vector<std::uint8_t> out(plane.size());
  // For w = 3 and h = 2, the sample at (0, 0) goes to index 4, the start of the last of three new
  // rows.
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      out[static_cast<std::size_t>(w - 1 - x) * h + y] = plane[static_cast<std::size_t>(y) * w + x];
  return out;
}

// Uses the same mapping as rotate_plane_ccw; the two have to agree, or a turned frame would no
// longer line up with its mask.
RgbaImage rotate_rgba_ccw(const RgbaImage& image) {
  RgbaImage out = RgbaImage::uninitialised(image.height, image.width);
  const std::uint32_t w = image.width, h = image.height;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      std::memcpy(&out.pixels[(static_cast<std::size_t>(w - 1 - x) * h + y) * 4],
                  &image.pixels[(static_cast<std::size_t>(y) * w + x) * 4], 4);
  return out;
}

void fill_rounded_rect(RgbaImage& image, Rgb8 colour, double x, double y, double w, double h, double radius) {
  // Limits the radius to half the shorter side: 30 on a 100 × 20 rectangle becomes 10. The outer
  // max keeps it from going negative.
  const double r = std::max(std::min({radius, w / 2, h / 2}), 0.0);
  // The margin of 1.5 exceeds the 0.75 by which the soft edge reaches outside the outline.
  const std::int64_t x0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(x - 1.5)), 0);
  const std::int64_t x1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(x + w + 1.5)), image.width);
  const std::int64_t y0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(y - 1.5)), 0);
  const std::int64_t y1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(y + h + 1.5)), image.height);
  const double cx = x + w / 2, cy = y + h / 2;
  for (std::int64_t py = y0; py < y1; ++py) {
    for (std::int64_t px = x0; px < x1; ++px) {
      const double cov = edge_coverage(rounded_rect_distance(px + 0.5 - cx, py + 0.5 - cy, w / 2, h / 2, r));
      if (cov <= 0.001) continue;
      blend_pixel(&image.pixels[(static_cast<std::size_t>(py) * image.width + px) * 4], colour.r, colour.g, colour.b,
                  cov);
    }
  }
}

namespace {

// One running-sum pass along `count` lines of `length` samples, `step` apart within a line and
// `line_step` apart between lines.
void box_pass(const float* in, float* out, std::size_t count, std::size_t length, std::size_t step,
              std::size_t line_step, std::int64_t r) {
  // `in` and `out` must be different buffers, since the sliding sum still reads input samples
  // behind the one being written. The length must be at least 1.
  const std::int64_t last = static_cast<std::int64_t>(length) - 1;
  const double norm = 1.0 / static_cast<double>(2 * r + 1);
  for (std::size_t line = 0; line < count; ++line) {
    const float* src = in + line * line_step;
    float* dst = out + line * line_step;
    auto at = [&](std::int64_t i) { return static_cast<double>(src[std::clamp<std::int64_t>(i, 0, last) * step]); };
    double sum = 0;
    for (std::int64_t i = -r; i <= r; ++i) sum += at(i);
    dst[0] = static_cast<float>(sum * norm);
    for (std::int64_t i = 1; i <= last; ++i) {
      // Adds the sample entering the window and drops the one leaving, with border samples
      // repeated past the ends. For 0, 0, 3, 0, 0 and r = 1 the output is 0, 1, 1, 1, 0.
      sum += at(std::min(i + r, last)) - at(std::max<std::int64_t>(i - r - 1, 0));
      dst[i * step] = static_cast<float>(sum * norm);
    }
  }
}

}  // namespace

std::vector<float> box_blur_plane(const std::vector<float>& plane, std::uint32_t width, std::uint32_t height,
                                  double sigma) {
  const std::int64_t c = std::max<std::int64_t>(round_half_away(sigma), 0);
  if (c == 0 || width == 0 || height == 0) return plane;
  // A sigma of 10 gives 10 / 1.732, rounded to 6, so a window of 13 samples. A sigma that rounds
  // to 0 has already returned the plane unchanged.
  const std::int64_t r = std::max<std::int64_t>(round_half_away(c / 1.732), 1);
  std::vector<float> a = plane, work(plane.size());
  // The horizontal pass fills `work` and the vertical pass writes back to `a`, so `a` holds the
  // result after each round.
  for (int round = 0; round < 3; ++round) {
    box_pass(a.data(), work.data(), height, width, 1, width, r);
    box_pass(work.data(), a.data(), width, height, width, 1, r);
  }
  return a;
}

}  // namespace velmora::mockup
