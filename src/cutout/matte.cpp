/*
 * Refines the edge of a selection with a matting model. build_trimap marks a band around the
 * mask's edge as unknown (128), wider where the picture has dense detail, and leaves the rest
 * firmly 0 or 255. refine_with_matte then crops to the unknown cells plus some context and runs
 * run_vitmatte once, or tile by tile with blended overlaps when the crop is too large. Both paths
 * write only unknown cells, so everything else keeps the value of the incoming mask.
 */
#include "cutout/matte.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "imaging/distance.h"

namespace velmora::cutout {
namespace {

constexpr std::uint32_t kTile = 1024;
// The step leaves an overlap of 1024 - 896 = 128 pixels between regular neighbours, the length
// over which ramp fades; change the three together.
constexpr std::uint32_t kStep = 896;
constexpr std::uint32_t kContext = 64;

std::vector<float> edge_flags(const imaging::RgbaImage& src, std::uint32_t w, std::uint32_t h) {
  std::vector<float> flags(std::size_t{w} * h, 0.0f);
  const auto px = [&](std::uint32_t x, std::uint32_t y, int c) {
    return int{src.pixels[(std::size_t{y} * w + x) * 4 + c]};
  };
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // Neighbours are clamped to the image, so a border pixel is compared with itself on its
      // outer side.
      const std::uint32_t l = x ? x - 1 : 0, r = std::min(x + 1, w - 1), u = y ? y - 1 : 0, d = std::min(y + 1, h - 1);
      int gx = 0, gy = 0;
      for (int c = 0; c < 3; ++c) {
        gx = std::max(gx, std::abs(px(r, y, c) - px(l, y, c)));
        gy = std::max(gy, std::abs(px(x, d, c) - px(x, u, c)));
      }
      // The strongest colour channel counts for each direction and alpha is ignored. The threshold
      // amounts to gx + gy of 29 or more: 29 gives 0.0569, 28 only 0.0549.
      if ((gx + gy) * 0.5f / 255.0f > 0.055f) flags[std::size_t{y} * w + x] = 1.0f;
    }
  return flags;
}

// Running mean along one line, at a cost independent of the radius: each value enters the sum once
// and leaves it at most once. `stride` is 1 for a row and the width for a column. `in` and `out`
// must not overlap, since values are read again when they leave the window.
void box_pass(const float* in, float* out, std::size_t n, std::size_t stride, std::uint32_t radius) {
  double sum = 0;
  std::size_t lo = 0, hi = 0;  // window [lo, hi)
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t want_lo = i >= radius ? i - radius : 0, want_hi = std::min(n, i + radius + 1);
    while (hi < want_hi) sum += in[hi++ * stride];
    while (lo < want_lo) sum -= in[lo++ * stride];
    // Dividing by the actual window length keeps the ends unbiased: with radius 1 the first value
    // averages two entries, not three.
    out[i * stride] = static_cast<float>(sum / static_cast<double>(hi - lo));
  }
}

std::optional<Region> unknown_box(std::span<const std::uint8_t> trimap, std::uint32_t w, std::uint32_t h) {
  std::uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
  bool any = false;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (trimap[std::size_t{y} * w + x] == 128) {
        any = true;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (!any) return std::nullopt;
  // The margin gives the model known foreground and background around the unknown cells. Unknown
  // columns 100 to 300 in a 1000-wide image give l = 36 and r = 365, a width of 329; near the
  // border the margin is cut short, which also keeps the unsigned subtraction from wrapping.
  const std::uint32_t l = x0 > kContext ? x0 - kContext : 0, t = y0 > kContext ? y0 - kContext : 0;
  const std::uint32_t r = std::min(x1 + kContext + 1, w), b = std::min(y1 + kContext + 1, h);
  return Region{l, t, r - l, b - t};
}

bool has_unknown(std::span<const std::uint8_t> trimap, std::uint32_t w, const Region& r) {
  for (std::uint32_t y = r.y0; y < r.y0 + r.height; ++y)
    for (std::uint32_t x = r.x0; x < r.x0 + r.width; ++x)
      if (trimap[std::size_t{y} * w + x] == 128) return true;
  return false;
}

// The ramp weight of position i in a tile of `size` that is not at the region's start or end.
float ramp(std::uint32_t i, std::uint32_t size, bool at_start, bool at_end) {
  float wgt = 1.0f;
  // Across a regular 128-pixel overlap the two ramps add up to 1: at offset k the later tile
  // weighs (k + 0.5) / 128 and the earlier one (127.5 - k) / 128. Sides on the region's border
  // keep full weight, as no other tile covers them.
  if (i < 128 && !at_start) wgt = std::min((i + 0.5f) / 128.0f, 1.0f);
  if (!at_end && size - 1 - i <= 127) wgt = std::min(wgt, (size - 1 - i + 0.5f) / 128.0f);
  return std::clamp(wgt, 0.0f, 1.0f);
}

Status matte_tiled(models::InferenceSession& session, const imaging::RgbaImage& src, std::span<const std::uint8_t> tri,
                   const Region& region, std::vector<std::uint8_t>& result) {
  const std::uint32_t w = src.width;
  // Both buffers cover the region and not the whole image, hence the separate indices k and g
  // below.
  std::vector<float> acc(std::size_t{region.width} * region.height, 0.0f), weight(acc.size(), 0.0f);
  const std::uint32_t rx1 = region.x0 + region.width, ry1 = region.y0 + region.height;
  for (std::uint32_t ty : tile_starts(region.y0, ry1))
    for (std::uint32_t tx : tile_starts(region.x0, rx1)) {
      const Region tile{tx, ty, std::min(kTile, rx1 - tx), std::min(kTile, ry1 - ty)};
      // Skipping a tile loses nothing: an unknown cell makes every tile that contains it run.
      if (!has_unknown(tri, w, tile)) continue;
      const auto alpha = TRY(run_vitmatte(session, src, tri, tile));
      for (std::uint32_t i = 0; i < tile.height; ++i) {
        const float wy = ramp(i, tile.height, ty == region.y0, ty + tile.height >= ry1);
        for (std::uint32_t j = 0; j < tile.width; ++j) {
          const float wx = ramp(j, tile.width, tx == region.x0, tx + tile.width >= rx1);
          // The floor matters in tile corners, where both ramps start at 0.0039 and their product
          // is about 0.000015.
          const float wt = std::max(wy * wx, 0.0001f);
          const std::size_t k = std::size_t{ty - region.y0 + i} * region.width + (tx - region.x0 + j);
          acc[k] += wt * alpha[std::size_t{i} * tile.width + j];
          weight[k] += wt;
        }
      }
    }
  for (std::uint32_t y = 0; y < region.height; ++y)
    for (std::uint32_t x = 0; x < region.width; ++x) {
      const std::size_t k = std::size_t{y} * region.width + x, g = std::size_t{region.y0 + y} * w + region.x0 + x;
      // Dividing by the summed weight normalises places where the weights do not add up to 1, as
      // where the last tile overlaps its neighbour by more than 128.
      if (tri[g] == 128 && weight[k] > 0) result[g] = matte_byte(std::clamp(acc[k] / weight[k], 0.0f, 1.0f));
    }
  return {};
}

}  // namespace

std::vector<float> box_mean(std::span<const float> values, std::uint32_t width, std::uint32_t height,
                            std::uint32_t radius) {
  if (width == 0 || height == 0) return {};
  std::vector<float> rows(values.size()), out(values.size());
  // Averaging rows and then columns equals the mean over the full square window, including where
  // the border cuts it to a rectangle.
  for (std::uint32_t y = 0; y < height; ++y)
    box_pass(values.data() + std::size_t{y} * width, rows.data() + std::size_t{y} * width, width, 1, radius);
  for (std::uint32_t x = 0; x < width; ++x) box_pass(rows.data() + x, out.data() + x, height, width, radius);
  return out;
}

std::vector<std::uint8_t> build_trimap(std::span<const std::uint8_t> mask, const imaging::RgbaImage& source,
                                       std::uint32_t width, std::uint32_t height, float band) {
  const std::size_t n = std::size_t{width} * height;
  std::vector<std::uint8_t> fg(n), bg(n);
  std::size_t fg_count = 0;
  for (std::size_t i = 0; i < n; ++i) fg[i] = mask[i] >= 128, bg[i] = !fg[i], fg_count += fg[i];
  // With no cell on one side there is no edge to measure a distance to, so a uniform mask gives a
  // uniform trimap with nothing unknown.
  if (fg_count == 0) return std::vector<std::uint8_t>(n, 0);
  if (fg_count == n) return std::vector<std::uint8_t>(n, 255);
  const auto d_bg = imaging::distance::squared_distance_transform(std::span<const std::uint8_t>(bg), width, height);
  const auto d_fg = imaging::distance::squared_distance_transform(std::span<const std::uint8_t>(fg), width, height);
  const auto r = static_cast<std::uint32_t>(std::clamp(std::round(band), 4.0f, 7.0f));
  const auto density = box_mean(edge_flags(source, width, height), width, height, r);
  // Distances are squared, so the limit is too. It lies just beyond the widest band possible
  // below, 1.12 against 1.1 times the same width, so the early exit saves work without changing a
  // result.
  const float outer = std::pow(std::max(1.15f * band, 4.0f) * 1.12f, 2.0f);
  std::vector<std::uint8_t> tri(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool f = fg[i];
    const float d = f ? d_bg[i] : d_fg[i];
    if (d > outer) {
      tri[i] = f ? 255 : 0;
      continue;
    }
    // Edge density from 0.16 to 0.36 moves t from 0 to 1. With band 6, w grows from 4 (the floor,
    // as 6 × 0.62 is only 3.72) to 6.9.
    const float t = std::clamp((density[i] - 0.16f) / 0.2f, 0.0f, 1.0f);
    const float w = std::max(band * (0.62f + 0.53f * t), std::clamp(band, 2.5f, 4.0f));
    // The band reaches further outside the selection than inside: w = 4 marks cells up to 3.4
    // pixels in and 4.4 pixels out.
    if (f) tri[i] = d <= (0.85f * w) * (0.85f * w) ? 128 : 255;
    else tri[i] = d <= (1.1f * w) * (1.1f * w) ? 128 : 0;
  }
  return tri;
}

std::vector<std::uint32_t> tile_starts(std::uint32_t start, std::uint32_t end) {
  if (end <= start + kTile) return {start};
  std::vector<std::uint32_t> out{start};
  // The last tile is placed flush with the end instead of running past it. From 0 to 2000 the
  // starts are 0, 896 and 976, the last two overlapping by 944.
  for (std::uint32_t s = start; s + kStep + kTile < end; s += kStep) out.push_back(s + kStep);
  if (out.back() != end - kTile) out.push_back(end - kTile);
  return out;
}

std::uint8_t matte_byte(float a) {
  // Values near the ends snap to 0 or 255, which clears faint haze and fills nearly solid areas;
  // between them the range is stretched, so 0.5 becomes 126. Anything not finite, including
  // positive infinity, gives 0.
  if (!std::isfinite(a) || a <= 0.04f) return 0;
  if (a >= 0.97f) return 255;
  return static_cast<std::uint8_t>(std::min(std::trunc((a - 0.04f) / 0.93f * 255.0f + 0.5f), 255.0f));
}

Result<std::vector<float>> run_vitmatte(models::InferenceSession& session, const imaging::RgbaImage& source,
                                        std::span<const std::uint8_t> trimap, const Region& region) {
  // Both sides are rounded up to multiples of 32, so a width of 329 becomes 352. The added cells
  // repeat the region's last column and row, which avoids an artificial edge there.
  const std::uint32_t pw = (region.width + 31) / 32 * 32, ph = (region.height + 31) / 32 * 32;
  const std::size_t plane = std::size_t{pw} * ph;
  std::vector<float> input(4 * plane);
  for (std::uint32_t i = 0; i < ph; ++i)
    for (std::uint32_t j = 0; j < pw; ++j) {
      const std::size_t g = std::size_t{region.y0 + std::min(i, region.height - 1)} * source.width + region.x0 +
                            std::min(j, region.width - 1);
      const std::uint8_t* p = &source.pixels[g * 4];
      const float a = p[3] / 255.0f;
      const std::size_t k = std::size_t{i} * pw + j;
      // Colour is laid over white and mapped to -1..1: a fully transparent pixel gives 1, opaque
      // black gives -1. Each channel fills its own plane, with the trimap as the fourth.
      for (int c = 0; c < 3; ++c) input[c * plane + k] = ((1.0f - a) * 255.0f + a * p[c]) / 255.0f * 2.0f - 1.0f;
      const std::uint8_t t = trimap[g];
      // Unknown is fed as exactly 0.5, where 128 / 255 would give about 0.502.
      input[3 * plane + k] = t == 0 ? 0.0f : t == 128 ? 0.5f : t / 255.0f;
    }
  const std::array<std::int64_t, 4> shape = {1, 4, ph, pw};
  auto tensor = models::float_tensor(input, shape);
  if (!tensor) return fail("failed creating ViTMatte input tensor: {}", tensor.error());
  const models::NamedInput inputs[] = {{"pixel_values", &*tensor}};
  auto outputs = session.run(inputs);
  if (!outputs) return fail("ViTMatte inference failed: {}", outputs.error());
  auto out = outputs->floats(0);
  if (!out) return fail("failed extracting ViTMatte alphas: {}", out.error());
  const auto& dims = out->shape;
  // A batch or channel of 0 holds no plane: refused with the shape, before anything is read.
  if (dims.size() != 4 || dims[2] != ph || dims[3] != pw || out->values.size() < plane)
    return fail("unexpected ViTMatte output shape {} (expected [1, 1, {}, {}])", models::format_shape(dims), ph, pw);
  std::vector<float> alpha(std::size_t{region.width} * region.height);
  for (std::uint32_t i = 0; i < region.height; ++i)
    for (std::uint32_t j = 0; j < region.width; ++j) {
      // Output rows are pw long, padding included, so the source index uses pw and the copy drops
      // the padded cells.
      const float v = out->values[std::size_t{i} * pw + j];
      alpha[std::size_t{i} * region.width + j] = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    }
  return alpha;
}

Result<Matted> refine_with_matte(models::CachedSession& slot, const std::filesystem::path& matte_model,
                                 const imaging::RgbaImage& source, std::span<const std::uint8_t> trimap,
                                 std::span<const std::uint8_t> mask) {
  return slot.use(matte_model, [&](models::InferenceSession& session, const std::string& provider) -> Result<Matted> {
    // The result starts as a copy of the mask, so an empty image or a trimap without unknown cells
    // returns it unchanged and runs no inference.
    Matted out{std::vector<std::uint8_t>(mask.begin(), mask.end()), provider};
    const std::uint32_t w = source.width, h = source.height;
    if (w == 0 || h == 0) return out;
    const auto region = unknown_box(trimap, w, h);
    if (!region) return out;
    if (region->width <= kTile && region->height <= kTile) {
      const auto alpha = TRY(run_vitmatte(session, source, trimap, *region));
      for (std::uint32_t y = 0; y < region->height; ++y)
        for (std::uint32_t x = 0; x < region->width; ++x) {
          const std::size_t g = std::size_t{region->y0 + y} * w + region->x0 + x;
          // Context cells were given to the model only as surroundings; their predictions are
          // discarded.
          if (trimap[g] == 128) out.alpha[g] = matte_byte(alpha[std::size_t{y} * region->width + x]);
        }
      return out;
    }
    TRY(matte_tiled(session, source, trimap, *region, out.alpha));
    return out;
  });
}

}  // namespace velmora::cutout
