/*
 * Paints regions onto a copy of the image. render_regions cleans the style's numbers, grows each
 * region by the padding and sends it to cover_region, holding stickers back for a second loop.
 * cover_region visits the pixels of a clipped window, turns each pixel's distance from the shape's
 * edge into a coverage from 0 to 1, and mixes the effect into the output by that share. Averages
 * and mixes use premultiplied colour, so the hidden colour of transparent pixels does not bleed
 * into visible ones; store converts back.
 */
#include "mosaic/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/text.h"
#include "imaging/hex_color.h"

namespace velmora::mosaic {
namespace {

using Px = std::array<float, 4>;  // premultiplied, 0..255 on every channel

// A channel of 200 at alpha 128 becomes about 100.4. Opaque pixels skip the division and keep
// their exact values.
Px premultiplied(const std::uint8_t* p) {
  const float a = p[3];
  if (p[3] == 0) return {0, 0, 0, 0};
  if (p[3] == 255) return {float(p[0]), float(p[1]), float(p[2]), 255};
  return {p[0] * a / 255.0f, p[1] * a / 255.0f, p[2] * a / 255.0f, a};
}

// Clamped before the cast, since converting an out-of-range double to a byte is undefined.
std::uint8_t byte_of(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

void store(std::uint8_t* p, const Px& v) {
  const double a = std::clamp(double(v[3]), 0.0, 255.0);
  // Written as a negation so that a NaN alpha also lands here. It also keeps the division below
  // away from alphas near zero.
  if (!(a > 0.5)) {
    p[0] = p[1] = p[2] = p[3] = 0;
  } else if (a >= 254.5) {
    // An alpha that would round to 255 is stored as opaque, and the colours need no division.
    p[0] = byte_of(v[0]), p[1] = byte_of(v[1]), p[2] = byte_of(v[2]), p[3] = 255;
  } else {
    p[0] = byte_of(v[0] * 255.0 / a), p[1] = byte_of(v[1] * 255.0 / a), p[2] = byte_of(v[2] * 255.0 / a);
    p[3] = byte_of(a);
  }
}

struct Span {
  std::int64_t x0, x1, y0, y1;  // exclusive ends
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// Rounds outwards so that partly covered pixels are included, then clips to the image: a left edge
// of 10.4 and a width of 5.2 give columns 10 to 15, with x1 = 16. A box wholly outside collapses
// to an empty span, such as 0..0.
Span window_of(double ex, double ey, double ew, double eh, std::int64_t w, std::int64_t h) {
  return {saturate(std::floor(ex), 0, w), saturate(std::ceil(ex + ew), 0, w), saturate(std::floor(ey), 0, h),
          saturate(std::ceil(ey + eh), 0, h)};
}

// Negative inside the shape, zero on its edge, positive outside. dx and dy are offsets from the
// centre, hx and hy the half sides.
double signed_distance(MosaicShape shape, double dx, double dy, double hx, double hy) {
  const double m = std::min(hx, hy);
  switch (shape) {
    // Exact for a circle and an approximation for other ellipses: the scaled radius is turned back
    // into pixels by the smaller half side. With half sides 50 and 100 the centre gives -50.
    case MosaicShape::Ellipse: return m * (std::hypot(dx / std::max(hx, 1e-6), dy / std::max(hy, 1e-6)) - 1);
    case MosaicShape::Rect: return std::max(std::abs(dx) - hx, std::abs(dy) - hy);
    case MosaicShape::RoundedRect: {
      // The corner radius is 28 % of the smaller half side, so 14 for 50. The distance is taken to
      // a box shrunk by r and then reduced by r, which rounds the corners.
      const double r = 0.28 * m;
      const double qx = std::abs(dx) - hx + r, qy = std::abs(dy) - hy + r;
      return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
    }
  }
  return 0;
}

float coverage(double sd, double feather) {
  // The soft edge lies wholly inside the shape: 0 at the edge, 1 at depth `feather`, smoothed
  // between. With feather 10, a depth of 2.5 gives c = 0.25 and a coverage of about 0.16.
  if (feather > 1) {
    const double c = std::clamp(-sd / feather, 0.0, 1.0);
    return static_cast<float>(c * c * (3 - 2 * c));
  }
  // The hard edge is a ramp one pixel wide centred on the outline, so a pixel centre 0.25 inside
  // gets 0.75.
  return static_cast<float>(std::clamp(0.5 - sd, 0.0, 1.0));
}

// One box pass along a line of `n` values `step` floats apart, edges clamped to the line's ends.
void box_line(float* line, std::size_t n, std::size_t step, int k, std::vector<Px>& scratch) {
  // The line is overwritten in place, so the window must read from a copy of the old values.
  scratch.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c) scratch[i][c] = line[i * step + c];
  const auto at = [&](std::int64_t i) -> const Px& { return scratch[std::clamp<std::int64_t>(i, 0, n - 1)]; };
  std::array<double, 4> sum{};
  for (int i = -k; i <= k; ++i)
    for (int c = 0; c < 4; ++c) sum[c] += at(i)[c];
  const double inv = 1.0 / (2 * k + 1);
  for (std::size_t j = 0; j < n; ++j) {
    for (int c = 0; c < 4; ++c) line[j * step + c] = static_cast<float>(sum[c] * inv);
    // The sum slides along instead of being rebuilt, so the cost does not grow with k. For k = 2
    // at j = 0 the window is -2..2; index 3 enters and -2 leaves.
    const auto in = std::int64_t(j) + k + 1, out = std::int64_t(j) - k;
    for (int c = 0; c < 4; ++c) sum[c] += at(in)[c] - at(out)[c];
  }
}

// `area` is wider than the region's window, so readers must index from its own x0 and y0.
struct Blurred {
  Span area;
  std::vector<float> values;  // 4 per pixel of `area`
};

Blurred blur_window(const imaging::RgbaImage& src, Span scan, double sigma) {
  // The extra border of three sigmas gives the box passes real neighbours at the window's edge; a
  // sigma of 10 adds 30 pixels where the image has them.
  const std::int64_t margin = saturate(std::ceil(3 * sigma), 2, 256);
  Blurred b;
  b.area = {std::max<std::int64_t>(scan.x0 - margin, 0), std::min<std::int64_t>(scan.x1 + margin, src.width),
            std::max<std::int64_t>(scan.y0 - margin, 0), std::min<std::int64_t>(scan.y1 + margin, src.height)};
  const std::size_t bw = b.area.x1 - b.area.x0, bh = b.area.y1 - b.area.y0;
  b.values.resize(bw * bh * 4);
  for (std::size_t y = 0; y < bh; ++y)
    for (std::size_t x = 0; x < bw; ++x) {
      const Px p = premultiplied(&src.pixels[((b.area.y0 + y) * src.width + b.area.x0 + x) * 4]);
      std::copy(p.begin(), p.end(), &b.values[(y * bw + x) * 4]);
    }
  std::vector<Px> scratch;
  for (const int k : box_radii(sigma)) {
    for (std::size_t y = 0; y < bh; ++y) box_line(&b.values[y * bw * 4], bw, 4, k, scratch);
    // Columns use the same pass with a step of one whole row, bw * 4 floats.
    for (std::size_t x = 0; x < bw; ++x) box_line(&b.values[x * 4], bh, bw * 4, k, scratch);
  }
  return b;
}

// Each cell's mean is summed once per region; cells line up with the image's origin.
class CellMeans {
 public:
  // Needs a non-empty span inside the image and n above 0; cover_region ensures both. For columns
  // 10..30 and n = 8 the cells 1 to 3 are held, so cols_ is 3.
  CellMeans(const imaging::RgbaImage& src, Span scan, std::int64_t n)
      : src_(src),
        n_(n),
        cx0_(scan.x0 / n),
        cy0_(scan.y0 / n),
        cols_((scan.x1 - 1) / n - cx0_ + 1),
        cache_(std::size_t(cols_) * ((scan.y1 - 1) / n - cy0_ + 1)),
        done_(cache_.size(), false) {}

  // The pixel must lie in the span given to the constructor, as the index is not checked. The
  // whole cell is averaged, including parts outside the region.
  const Px& at(std::int64_t px, std::int64_t py) {
    const std::int64_t cx = px / n_, cy = py / n_;
    const std::size_t i = std::size_t((cy - cy0_) * cols_ + (cx - cx0_));
    if (!done_[i]) {
      std::array<double, 4> sum{};
      // Cells at the right and bottom are cut off by the image, and the count below follows: at
      // width 100 and n = 16 the last cell has 4 columns.
      const std::int64_t x1 = std::min<std::int64_t>(cx * n_ + n_, src_.width);
      const std::int64_t y1 = std::min<std::int64_t>(cy * n_ + n_, src_.height);
      for (std::int64_t y = cy * n_; y < y1; ++y)
        for (std::int64_t x = cx * n_; x < x1; ++x) {
          const Px p = premultiplied(&src_.pixels[(y * src_.width + x) * 4]);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      const double count = double((x1 - cx * n_) * (y1 - cy * n_));
      for (int c = 0; c < 4; ++c) cache_[i][c] = static_cast<float>(sum[c] / count);
      done_[i] = true;
    }
    return cache_[i];
  }

 private:
  const imaging::RgbaImage& src_;
  // The declaration order matters: cols_ is computed from cx0_, cache_ from cols_ and cy0_, and
  // done_ from cache_.
  std::int64_t n_, cx0_, cy0_, cols_;
  std::vector<Px> cache_;
  std::vector<bool> done_;
};

void cover_region(const imaging::RgbaImage& src, imaging::RgbaImage& out, const MosaicGlobalStyle& g,
                  const MosaicRegion& r, MosaicStyle style, const ExpandedRect& e, double feather_ratio, double t,
                  const imaging::Rgb& fill) {
  const Span scan = window_of(e.ex, e.ey, e.ew, e.eh, src.width, src.height);
  if (scan.empty()) return;
  const MosaicShape shape = r.shape.value_or(g.shape);
  const double hx = e.ew / 2, hy = e.eh / 2, cx = e.ex + hx, cy = e.ey + hy;
  const double feather = feather_ratio * std::min(hx, hy);
  const double s = std::max(std::min(e.ew, e.eh), 1.0);
  // At most one of the two is filled; with neither, the pixel loop paints the solid colour.
  std::optional<CellMeans> cells;
  std::optional<Blurred> blurred;
  if (style == MosaicStyle::Mosaic) cells.emplace(src, scan, mosaic_cell(s, t, g.adaptive_scale));
  if (style == MosaicStyle::Blur) blurred = blur_window(src, scan, blur_sigma(s, t, g.adaptive_scale));
  for (std::int64_t py = scan.y0; py < scan.y1; ++py)
    for (std::int64_t px = scan.x0; px < scan.x1; ++px) {
      const float cov = coverage(signed_distance(shape, px + 0.5 - cx, py + 0.5 - cy, hx, hy), feather);
      // Uncovered pixels keep their bytes; passing them through store would wipe the colour of
      // fully transparent ones.
      if (!(cov > 0)) continue;
      const std::size_t at = (std::size_t(py) * src.width + px) * 4;
      Px effect;
      if (cells) {
        effect = cells->at(px, py);
      } else if (blurred) {
        const std::size_t bw = blurred->area.x1 - blurred->area.x0;
        const float* v = &blurred->values[((py - blurred->area.y0) * bw + (px - blurred->area.x0)) * 4];
        effect = {v[0], v[1], v[2], v[3]};
      } else {
        // The fill takes over the source's alpha, so transparent parts stay transparent.
        const float a = src.pixels[at + 3];
        effect = {fill.r * a / 255.0f, fill.g * a / 255.0f, fill.b * a / 255.0f, a};
      }
      // The canvas comes from `out`, so a later region blends over an earlier one.
      Px canvas = premultiplied(&out.pixels[at]);
      for (int c = 0; c < 4; ++c) canvas[c] = canvas[c] * (1 - cov) + effect[c] * cov;
      store(&out.pixels[at], canvas);
    }
}

}  // namespace

// Clamping precedes the cast because converting an out-of-range double is undefined. The cast
// drops fractions, so callers round first.
std::int64_t saturate(double v, std::int64_t lo, std::int64_t hi) {
  if (std::isnan(v)) return lo;
  return static_cast<std::int64_t>(std::clamp(v, double(lo), double(hi)));
}

// For s = 200 and t = 0.45 the adaptive cell is 0.121 * 200 = 24.2, so 24; the fixed one is 4 + 27
// = 31.
std::int64_t mosaic_cell(double s, double t, bool adaptive) {
  if (adaptive) return saturate(std::round((0.04 + 0.18 * t) * s), 4, 160);
  return saturate(std::round(4 + 60 * t), 4, 64);
}

// The same s and t give 0.074 * 200 = 14.8 adaptive and 19.1 fixed.
double blur_sigma(double s, double t, bool adaptive) {
  if (adaptive) return std::clamp((0.02 + 0.12 * t) * s, 2.0, 96.0);
  return std::clamp(2 + 38 * t, 2.0, 40.0);
}

// Box widths are odd so that each box has a centre pixel. Sigma 10 gives an ideal width of 20.02,
// hence wl = 19 and m_ideal = 1.5, rounded to 2: two passes of width 19 and one of 21, radii 9, 9
// and 10. No radius falls below 1.
std::array<int, 3> box_radii(double sigma) {
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  std::int64_t wl = saturate(std::floor(ideal), 0, 1 << 20);
  if (wl % 2 == 0) --wl;
  wl = std::max<std::int64_t>(wl, 1);
  const double m_ideal = (12 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9) / (-4.0 * wl - 4);
  const std::int64_t mb = saturate(std::round(m_ideal), 0, 3);
  std::array<int, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = static_cast<int>(std::max<std::int64_t>(((i < mb ? wl : wl + 2) - 1) / 2, 1));
  return out;
}

imaging::RgbaImage render_regions(const imaging::RgbaImage& image, const MosaicGlobalStyle& g,
                                  const std::vector<MosaicRegion>& regions, const StickerMap& custom) {
  imaging::RgbaImage out = image;
  if (regions.empty()) return out;
  const double pad = std::clamp(g.padding_ratio, -0.1, 0.5);
  const double feather_ratio = std::clamp(g.feather_ratio, 0.0, 0.45);
  const double t = std::clamp(g.intensity, 0.0, 1.0);
  const imaging::Rgb fill = imaging::parse_hex_color(g.color).value_or(imaging::Rgb{24, 24, 27});
  // NaN parameters clamp to NaN; they fall back to the defaults' neutral values instead.
  const double pad_v = std::isnan(pad) ? 0.0 : pad, feather_v = std::isnan(feather_ratio) ? 0.0 : feather_ratio;
  const double t_v = std::isnan(t) ? 0.0 : t;
  std::vector<std::pair<const MosaicRegion*, ExpandedRect>> stickers;
  for (const auto& r : regions) {
    // Unusable regions are passed over silently; the others are still drawn.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) continue;
    if (r.width < 1 || r.height < 1) continue;
    const MosaicStyle style = r.style.value_or(g.style);
    // The padding is added on both sides, around an unchanged centre: x = 50 and width 100 at 0.15
    // give a width of 130 starting at 35.
    const double ew = std::max(r.width + 2 * pad_v * r.width, 2.0), eh = std::max(r.height + 2 * pad_v * r.height, 2.0);
    const ExpandedRect e{r.x + r.width / 2 - ew / 2, r.y + r.height / 2 - eh / 2, ew, eh};
    if (style == MosaicStyle::Sticker) {
      // Keeps a pointer into the caller's vector, which does not change during this call.
      stickers.push_back({&r, e});
      continue;
    }
    cover_region(image, out, g, r, style, e, feather_v, t_v, fill);
  }
  if (stickers.empty()) return out;
  const StickerMap& builtin = builtin_stickers();
  const auto non_blank = [](const std::optional<std::string>& s) { return s && !text::trim_unicode(*s).empty(); };
  for (const auto& [r, e] : stickers) {
    const imaging::RgbaImage* picture = nullptr;
    // The region's own path wins over the style's, and a blank path counts as none. A path absent
    // from `custom` falls through to the built-in stickers.
    const auto& path = non_blank(r->custom_sticker_path) ? r->custom_sticker_path : g.custom_sticker_path;
    if (non_blank(path))
      if (auto it = custom.find(*path); it != custom.end()) picture = &it->second;
    if (!picture) {
      // The order is the region's id, the style's id, then "smile"; if even that is absent, the
      // region gets no sticker.
      const std::string id = non_blank(r->sticker_id) ? *r->sticker_id : g.sticker_id;
      auto it = builtin.find(id);
      if (it == builtin.end()) it = builtin.find("smile");
      if (it == builtin.end()) continue;
      picture = &it->second;
    }
    const double angle = g.follow_face_roll && std::isfinite(r->roll_deg) ? r->roll_deg * M_PI / 180 : 0;
    draw_sticker(out, *picture, e, angle);
  }
  return out;
}

}  // namespace velmora::mosaic
