/*
 * Renders the flat-lay shadow as one darkness value per canvas pixel, from 0 for none to 1 for
 * full. The work is done on a small grid: the subject's alpha is drawn into it as a silhouette,
 * three copies are shifted away and blurred, and the light they let through is multiplied
 * together. The result is inverted and enlarged to the canvas. Positions are kept as shares of the
 * canvas, so the same placement holds on either scale. The functions share no state.
 */
#include "whitebg/shadow.h"

#include <algorithm>
#include <cmath>

#include "imaging/resample.h"

namespace velmora::whitebg {
namespace {

constexpr float kIntensityFloor = 0.001f;
// Longest grid side. The scale is capped at 1, so a smaller canvas is not enlarged to it.
constexpr float kGridSide = 512;
// Keeps very narrow canvases workable: 4000 × 100 would give a height of 13 and gets 32.
// Proportions then differ from the canvas, which the relative coordinates allow for.
constexpr std::uint32_t kGridMin = 32;
// Keeps the divisions by the subject's relative size away from zero.
constexpr float kMinRelative = 0.0001f;
constexpr float kDegrees = 0.017453292f;
// Reached below an elevation of about 21°: at 15° the cotangent is 3.73 and is cut to 2.6.
constexpr float kSlopeCap = 2.6f;
// Leaves at least 15% of the light through any single layer.
constexpr float kLayerCap = 0.85f;
constexpr std::uint32_t kMaxRadius = 96;

// Offset and blur are shares of the grid's longer side, before the light's factors; opacity is the
// darkness under full coverage at intensity 1.
struct Layer {
  float offset;
  float blur;
  float opacity;
};
// Goes from near and dark to far and faint. Under full coverage at intensity 1 they let through
// 0.72 × 0.78 × 0.86 = 0.48, a darkness of about 0.52.
constexpr Layer kLayers[] = {{0.005f, 0.006f, 0.28f}, {0.014f, 0.022f, 0.22f}, {0.028f, 0.052f, 0.14f}};

struct Grid {
  std::uint32_t w;
  std::uint32_t h;
  std::vector<float> v;
  float at(std::int64_t c, std::int64_t r) const {
    if (c < 0 || r < 0 || c >= std::int64_t{w} || r >= std::int64_t{h}) return 0;
    return v[static_cast<std::size_t>(r) * w + static_cast<std::size_t>(c)];
  }
};

// The subject at the grid's scale; its own size when the resampler refuses (sampling is relative).
imaging::RgbaImage grid_subject(const imaging::RgbaImage& subject, std::uint32_t sgw, std::uint32_t sgh) {
  if (subject.width == sgw && subject.height == sgh) return subject;
  imaging::ResampleOptions options;
  options.kernel = imaging::ResampleKernel::Bilinear;
  options.alpha = imaging::AlphaMode::Premultiplied;  // only alpha is read: no weighting needed
  options.threads = 1;
  auto small = imaging::resample(subject, sgw, sgh, options);
  return small ? std::move(*small) : subject;
}

Grid silhouette(const imaging::RgbaImage& sub, std::uint32_t gw, std::uint32_t gh, float px, float py, float rw,
                float rh) {
  Grid m{gw, gh, std::vector<float>(std::size_t{gw} * gh, 0.0f)};
  const std::int64_t n = sub.width, mm = sub.height;
  auto alpha = [&](std::int64_t x, std::int64_t y) {
    // Samples just past the border repeat the edge pixel, so the silhouette's rim is not thinned.
    x = std::clamp<std::int64_t>(x, 0, n - 1), y = std::clamp<std::int64_t>(y, 0, mm - 1);
    return sub.pixels[(static_cast<std::size_t>(y) * sub.width + static_cast<std::size_t>(x)) * 4 + 3] / 255.0f;
  };
  const float drw = std::max(rw, kMinRelative), drh = std::max(rh, kMinRelative);
  for (std::uint32_t r = 0; r < gh; ++r) {
    // Maps the cell's centre to a position within the subject, 0 at its top and 1 at its bottom.
    // Cells outside keep the 0 they were created with.
    const float v = ((static_cast<float>(r) + 0.5f) / static_cast<float>(gh) - py) / drh;
    if (v < 0 || v > 1) continue;
    // Pixel centres lie at half steps, hence the 0.5: v = 0 gives -0.5, halfway between the
    // clamped row -1 and row 0.
    const float sy = v * static_cast<float>(mm) - 0.5f;
    const float fy0 = std::floor(sy), fy = sy - fy0;
    const auto y0 = static_cast<std::int64_t>(fy0);
    for (std::uint32_t c = 0; c < gw; ++c) {
      const float u = ((static_cast<float>(c) + 0.5f) / static_cast<float>(gw) - px) / drw;
      if (u < 0 || u > 1) continue;
      const float sx = u * static_cast<float>(n) - 0.5f;
      const float fx0 = std::floor(sx), fx = sx - fx0;
      const auto x0 = static_cast<std::int64_t>(fx0);
      m.v[std::size_t{r} * gw + c] = (1 - fy) * ((1 - fx) * alpha(x0, y0) + fx * alpha(x0 + 1, y0)) +
                                     fy * ((1 - fx) * alpha(x0, y0 + 1) + fx * alpha(x0 + 1, y0 + 1));
    }
  }
  return m;
}

// M sampled bilinearly at (c − dx, r − dy), zero outside the grid.
Grid shifted(const Grid& m, float dx, float dy) {
  Grid out{m.w, m.h, std::vector<float>(m.v.size(), 0.0f)};
  for (std::uint32_t r = 0; r < m.h; ++r) {
    const float sy = static_cast<float>(r) - dy;
    // A position between -1 and 0 still blends in row 0, so only rows that cannot touch the grid
    // are skipped.
    if (sy < -1 || sy >= static_cast<float>(m.h)) continue;
    const float fy0 = std::floor(sy), fy = sy - fy0;
    const auto y0 = static_cast<std::int64_t>(fy0);
    for (std::uint32_t c = 0; c < m.w; ++c) {
      const float sx = static_cast<float>(c) - dx;
      if (sx < -1 || sx >= static_cast<float>(m.w)) continue;
      const float fx0 = std::floor(sx), fx = sx - fx0;
      const auto x0 = static_cast<std::int64_t>(fx0);
      out.v[std::size_t{r} * m.w + c] = (1 - fy) * ((1 - fx) * m.at(x0, y0) + fx * m.at(x0 + 1, y0)) +
                                        fy * ((1 - fx) * m.at(x0, y0 + 1) + fx * m.at(x0 + 1, y0 + 1));
    }
  }
  return out;
}

// Separable blur with zero padding and unrenormalised weights, so it fades towards the border.
void blur(Grid& g, const std::vector<float>& kernel) {
  const auto radius = static_cast<std::int64_t>(kernel.size() / 2);
  std::vector<float> tmp(g.v.size(), 0.0f);
  for (std::uint32_t r = 0; r < g.h; ++r) {
    const float* row = &g.v[std::size_t{r} * g.w];
    for (std::int64_t c = 0; c < g.w; ++c) {
      // The range is cut so that c + k stays inside the row; the weights cut off count as zeros.
      const std::int64_t lo = std::max<std::int64_t>(-radius, -c);
      const std::int64_t hi = std::min<std::int64_t>(radius, std::int64_t{g.w} - 1 - c);
      float sum = 0;
      for (std::int64_t k = lo; k <= hi; ++k) sum += kernel[static_cast<std::size_t>(k + radius)] * row[c + k];
      tmp[std::size_t{r} * g.w + static_cast<std::size_t>(c)] = sum;
    }
  }
  // The horizontal result is now in tmp, so the grid can take the output. It must be zeroed
  // because the vertical pass adds to it.
  std::fill(g.v.begin(), g.v.end(), 0.0f);
  for (std::int64_t r = 0; r < g.h; ++r) {
    const std::int64_t lo = std::max<std::int64_t>(-radius, -r);
    const std::int64_t hi = std::min<std::int64_t>(radius, std::int64_t{g.h} - 1 - r);
    float* out = &g.v[static_cast<std::size_t>(r) * g.w];
    // Adds one whole weighted row at a time, which reads memory in order instead of jumping down
    // columns.
    for (std::int64_t k = lo; k <= hi; ++k) {
      const float w = kernel[static_cast<std::size_t>(k + radius)];
      const float* in = &tmp[static_cast<std::size_t>(r + k) * g.w];
      for (std::uint32_t c = 0; c < g.w; ++c) out[c] += w * in[c];
    }
  }
}

std::vector<float> upsample(const Grid& s, CanvasSize canvas) {
  const std::uint32_t W = canvas.width, H = canvas.height;
  std::vector<float> out(std::size_t{W} * H);
  const float kx = static_cast<float>(s.w) / static_cast<float>(W);
  const float ky = static_cast<float>(s.h) / static_cast<float>(H);
  auto clamp_col = [&](std::int64_t x) { return std::clamp<std::int64_t>(x, 0, std::int64_t{s.w} - 1); };
  auto clamp_row = [&](std::int64_t y) { return std::clamp<std::int64_t>(y, 0, std::int64_t{s.h} - 1); };
  std::vector<std::int64_t> x0s(W), x1s(W);
  std::vector<float> fxs(W);
  // The column positions are the same for each row, so they are worked out once. For a grid of 512
  // and a canvas of 1200, X = 0 maps to -0.29; both neighbours clamp to column 0 and the edge
  // value is kept.
  for (std::uint32_t X = 0; X < W; ++X) {
    const float sx = (static_cast<float>(X) + 0.5f) * kx - 0.5f;
    const float f0 = std::floor(sx);
    fxs[X] = sx - f0;
    x0s[X] = clamp_col(static_cast<std::int64_t>(f0));
    x1s[X] = clamp_col(static_cast<std::int64_t>(f0) + 1);
  }
  for (std::uint32_t Y = 0; Y < H; ++Y) {
    const float sy = (static_cast<float>(Y) + 0.5f) * ky - 0.5f;
    const float f0 = std::floor(sy), fy = sy - f0;
    const float* r0 = &s.v[static_cast<std::size_t>(clamp_row(static_cast<std::int64_t>(f0))) * s.w];
    const float* r1 = &s.v[static_cast<std::size_t>(clamp_row(static_cast<std::int64_t>(f0) + 1)) * s.w];
    float* out_row = &out[std::size_t{Y} * W];
    for (std::uint32_t X = 0; X < W; ++X) {
      const float fx = fxs[X];
      out_row[X] =
          (1 - fy) * ((1 - fx) * r0[x0s[X]] + fx * r0[x1s[X]]) + fy * ((1 - fx) * r1[x0s[X]] + fx * r1[x1s[X]]);
    }
  }
  return out;
}

}  // namespace

std::vector<float> gaussian_kernel(float sigma) {
  // So narrow a curve is treated as no blur: a single weight of 1.
  if (sigma < 0.3f) return {1.0f};
  // Three sigmas hold nearly all of the curve: sigma 2 gives radius 6 and 13 weights. The cap of
  // 96 cuts in above sigma 32.
  auto radius = static_cast<std::uint32_t>(std::ceil(3 * sigma));
  radius = std::clamp<std::uint32_t>(radius, 1, kMaxRadius);
  std::vector<float> w(std::size_t{radius} * 2 + 1);
  float sum = 0;
  for (std::int64_t k = -std::int64_t{radius}; k <= std::int64_t{radius}; ++k) {
    const auto kf = static_cast<float>(k);
    const float v = std::exp(-(kf * kf) / (sigma * (sigma + sigma)));
    w[static_cast<std::size_t>(k + radius)] = v;
    sum += v;
  }
  // Makes the weights sum to 1 even when the radius was capped, so an evenly covered area keeps
  // its value away from the border.
  for (float& v : w) v /= sum;
  return w;
}

std::vector<float> render_flat_lay_shadow(const imaging::RgbaImage& subject, CanvasSize canvas,
                                          const Placement& placement, const ShadowLight& light) {
  const std::uint32_t W = canvas.width, H = canvas.height;
  const float intensity = std::clamp(light.intensity, 0.0f, 1.0f);
  // Also returns before the divisions by width and height below; a canvas with a zero side yields
  // an empty map.
  if (intensity <= kIntensityFloor || W == 0 || H == 0) return std::vector<float>(std::size_t{W} * H, 0.0f);
  const auto Wf = static_cast<float>(W), Hf = static_cast<float>(H);
  const float g = std::min(kGridSide / std::max(Wf, Hf), 1.0f);
  const auto gw = std::max(static_cast<std::uint32_t>(round_half_away(g * Wf)), kGridMin);
  const auto gh = std::max(static_cast<std::uint32_t>(round_half_away(g * Hf)), kGridMin);
  const auto D = static_cast<float>(std::max(gw, gh));
  const float rw = placement.tw / Wf, rh = placement.th / Hf, px = placement.x / Wf, py = placement.y / Hf;
  // At least one cell, so that a tiny subject still has a valid size. A share of 0.76 on a 512
  // grid gives 389.
  const auto sgw = static_cast<std::uint32_t>(std::max(round_half_away(rw * static_cast<float>(gw)), 1.0f));
  const auto sgh = static_cast<std::uint32_t>(std::max(round_half_away(rh * static_cast<float>(gh)), 1.0f));
  const Grid m = silhouette(grid_subject(subject, sgw, sgh), gw, gh, px, py, rw, rh);

  const float e = std::clamp(light.elevation, 15.0f, 85.0f);
  // Cotangent of the elevation, the shadow length per unit of height. The clamp above keeps the
  // tangent well away from zero.
  const float k = std::min(1.0f / std::tan(e * kDegrees), kSlopeCap);
  const float softness = std::clamp(light.softness, 0.0f, 1.0f);
  // A stretches the offsets, B the blurs. The defaults, 62° and 0.48, give A = 0.90 and B = 1.05;
  // on a 512 grid the middle layer then moves 6.5 cells and blurs with sigma 11.9.
  const float A = 0.85f * k + 0.45f, B = 1.05f * softness + 0.55f;
  // A request's azimuth past float range reads as infinity, whose sine is NaN: that NaN would
  // darken every pixel to black. Such an angle counts as 0°.
  const float alpha = std::isfinite(light.azimuth) ? light.azimuth * kDegrees : 0.0f;
  const float sin_a = std::sin(alpha), cos_a = std::cos(alpha);

  // Holds the light let through, starting at 1. Multiplying the layers in keeps overlaps from
  // adding up to more than full darkness.
  Grid t{gw, gh, std::vector<float>(m.v.size(), 1.0f)};
  for (const Layer& layer : kLayers) {
    const float d = layer.offset * A * D;
    Grid l = shifted(m, -sin_a * d, -cos_a * d);
    // The floor of one cell softens the edges even on a small grid.
    blur(l, gaussian_kernel(std::max(layer.blur * B * D, 1.0f)));
    for (std::size_t i = 0; i < t.v.size(); ++i)
      t.v[i] *= 1 - std::clamp(intensity * (layer.opacity * l.v[i]), 0.0f, kLayerCap);
  }
  // Turns light let through into darkness.
  for (float& v : t.v) v = std::clamp(1 - v, 0.0f, 1.0f);
  // With equal sizes no enlarging is needed. The explicit move avoids a copy, since a member of a
  // local is not moved on return by itself.
  if (gw == W && gh == H) return std::move(t.v);
  return upsample(t, canvas);
}

}  // namespace velmora::whitebg
