/*
 * Builds the cut-out by multiplying source alpha with the mask and, on request, recolouring the
 * edge. Confident foreground and background pixels become seeds, push_pull_fill spreads each set
 * over the picture, and the two resulting colour fields tell compose_cutout what an edge pixel was
 * mixed from. Alpha is fixed before any colour work and is never changed by it. Buffers are
 * row-major and indexed by the same pixel number, so mask, source and fields must share one size.
 */
#include "cutout/compose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace velmora::cutout {
namespace {

using Colour = std::array<float, 3>;

struct Level {
  std::uint32_t w, h;
  std::vector<float> px;  // 4 floats per texel
};

bool any(const std::vector<std::uint8_t>& v) {
  return std::any_of(v.begin(), v.end(), [](std::uint8_t f) { return f != 0; });
}

// Texels without a seed stay all zero, weight included; push_pull_fill relies on this when it sums
// colours without multiplying by weight.
std::vector<float> seeded(const imaging::RgbaImage& src, const std::vector<std::uint8_t>& seeds) {
  std::vector<float> out(seeds.size() * 4, 0.0f);
  for (std::size_t i = 0; i < seeds.size(); ++i)
    if (seeds[i])
      for (int c = 0; c < 3; ++c) out[i * 4 + c] = src.pixels[i * 4 + c], out[i * 4 + 3] = 1.0f;
  return out;
}

float mean3(const Colour& c) { return (c[0] + c[1] + c[2]) / 3.0f; }

// The colour less the tint d of the background relative to the foreground, by the share `strength`.
Colour despill(const Colour& in, const Colour& F, const Colour& B, float strength) {
  // Works on each colour minus its own mean, so brightness plays no part. With a grey F and B =
  // (0, 255, 0), d is (-85, 170, -85); the input (100, 130, 100) has e = (-10, 20, -10), so proj
  // is 5100 / 43350, about 0.12. At strength 0.55 the result is about (105.5, 119, 105.5).
  Colour d, e;
  const float mf = mean3(F), mb = mean3(B), mi = mean3(in);
  float d2 = 0, dot = 0;
  for (int c = 0; c < 3; ++c) {
    d[c] = (B[c] - mb) - (F[c] - mf);
    e[c] = (in[c] - mi) - (F[c] - mf);
    d2 += d[c] * d[c];
    dot += e[c] * d[c];
  }
  // 144 is 12 squared: when the two tints differ by less than 12 levels, the direction is too weak
  // to project on.
  if (d2 < 144.0f) return in;
  const float proj = dot / d2;
  // A colour leaning away from the background's tint has nothing to remove.
  if (proj <= 0) return in;
  Colour out;
  for (int c = 0; c < 3; ++c) out[c] = std::clamp(in[c] - d[c] * std::min(proj, 1.0f) * strength, 0.0f, 255.0f);
  return out;
}

// Only the top is limited, so the value must not be negative; the clamps in the callers'
// arithmetic keep it so.
std::uint8_t round_byte(float v) { return static_cast<std::uint8_t>(std::min(std::round(v), 255.0f)); }

std::vector<std::uint8_t> rings(const std::vector<std::uint8_t>& a, std::uint32_t w, std::uint32_t h) {
  // 0: not opaque, 1 and 2: the rings, 3: interior.
  std::vector<std::uint8_t> ring(a.size(), 0);
  const auto has_neighbour = [&](std::uint32_t x, std::uint32_t y, auto&& pred) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        if (!dx && !dy) continue;
        const long nx = long{x} + dx, ny = long{y} + dy;
        // Positions outside the picture are skipped, so an opaque pixel on the picture's border is
        // not an edge for that reason alone.
        if (nx < 0 || ny < 0 || nx >= long{w} || ny >= long{h}) continue;
        if (pred(std::size_t(ny) * w + std::size_t(nx))) return true;
      }
    return false;
  };
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::size_t i = std::size_t{y} * w + x;
      if (a[i] == 255) ring[i] = has_neighbour(x, y, [&](std::size_t j) { return a[j] < 255; }) ? 1 : 3;
    }
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::size_t i = std::size_t{y} * w + x;
      // Rewriting in place cannot spread the ring further, because the test looks for 1 and this
      // pass writes only 2.
      if (ring[i] == 3 && has_neighbour(x, y, [&](std::size_t j) { return ring[j] == 1; })) ring[i] = 2;
    }
  return ring;
}

}  // namespace

std::vector<std::uint8_t> erode_twice(std::span<const std::uint8_t> flags, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> cur(flags.begin(), flags.end());
  if (width <= 2 || height <= 2) return cur;
  for (int pass = 0; pass < 2; ++pass) {
    // Results go to a second buffer; clearing flags in place would let one pass eat further than
    // one pixel.
    std::vector<std::uint8_t> next(cur.size(), 0);
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x) {
        bool keep = true;
        // The window is cut at the borders, which also keeps the unsigned y - 1 from wrapping at
        // row 0. A border pixel survives if its neighbours inside the picture are set.
        for (std::uint32_t yy = y ? y - 1 : 0; keep && yy <= std::min(y + 1, height - 1); ++yy)
          for (std::uint32_t xx = x ? x - 1 : 0; keep && xx <= std::min(x + 1, width - 1); ++xx)
            keep = cur[std::size_t{yy} * width + xx] != 0;
        next[std::size_t{y} * width + x] = keep;
      }
    cur.swap(next);
  }
  return cur;
}

std::vector<float> push_pull_fill(std::vector<float> image, std::uint32_t width, std::uint32_t height) {
  std::vector<Level> levels;
  levels.push_back({width, height, std::move(image)});
  // Halves until both sides are at most 2, or seven levels exist. A width of 4000 ends at 63, so
  // areas very far from a seed can stay unfilled with weight 0, and callers must check the weight.
  while (levels.size() < 7 && (levels.back().w >= 3 || levels.back().h >= 3)) {
    const Level& f = levels.back();
    Level c{(f.w + 1) / 2, (f.h + 1) / 2, {}};
    c.px.assign(std::size_t{c.w} * c.h * 4, 0.0f);
    for (std::uint32_t Y = 0; Y < c.h; ++Y)
      for (std::uint32_t X = 0; X < c.w; ++X) {
        float sum[4] = {0, 0, 0, 0};
        for (std::uint32_t k = 0; k < 4; ++k) {
          // Bit 0 of k steps in x and bit 1 in y. On an odd side the last column or row is read
          // twice instead of running past the end.
          const std::uint32_t fx = std::min(2 * X + (k & 1), f.w - 1), fy = std::min(2 * Y + (k >> 1), f.h - 1);
          const float* t = &f.px[(std::size_t{fy} * f.w + fx) * 4];
          for (int ch = 0; ch < 4; ++ch) sum[ch] += t[ch];
        }
        // Empty texels add nothing to either sum, so this averages the filled ones: reds of 100
        // and 200 with two empty texels give 300 / 2 = 150.
        if (sum[3] > 1e-6f) {
          float* o = &c.px[(std::size_t{Y} * c.w + X) * 4];
          for (int ch = 0; ch < 3; ++ch) o[ch] = sum[ch] / sum[3];
          o[3] = 1.0f;
        }
      }
    levels.push_back(std::move(c));
  }
  for (std::size_t l = levels.size() - 1; l > 0; --l) {
    const Level& c = levels[l];
    Level& f = levels[l - 1];
    for (std::uint32_t y = 0; y < f.h; ++y)
      for (std::uint32_t x = 0; x < f.w; ++x) {
        float* o = &f.px[(std::size_t{y} * f.w + x) * 4];
        // Filled texels are kept, so seed colours come out exactly as they went in.
        if (o[3] > 0.5f) continue;
        // Maps texel centres between levels: x = 3 gives 1.25, three quarters of coarse texel 1
        // and one quarter of texel 2.
        const float sx = std::clamp((x + 0.5f) * 0.5f - 0.5f, 0.0f, float(c.w - 1));
        const float sy = std::clamp((y + 0.5f) * 0.5f - 0.5f, 0.0f, float(c.h - 1));
        const auto x0 = static_cast<std::uint32_t>(sx), y0 = static_cast<std::uint32_t>(sy);
        const std::uint32_t x1 = std::min(x0 + 1, c.w - 1), y1 = std::min(y0 + 1, c.h - 1);
        const float fx = sx - x0, fy = sy - y0;
        const std::array<std::pair<std::size_t, float>, 4> taps = {{{std::size_t{y0} * c.w + x0, (1 - fx) * (1 - fy)},
                                                                    {std::size_t{y0} * c.w + x1, fx * (1 - fy)},
                                                                    {std::size_t{y1} * c.w + x0, (1 - fx) * fy},
                                                                    {std::size_t{y1} * c.w + x1, fx * fy}}};
        float sum[3] = {0, 0, 0}, wsum = 0;
        for (const auto& [i, wt] : taps) {
          const float* t = &c.px[i * 4];
          if (t[3] <= 0.5f || wt <= 0) continue;
          for (int ch = 0; ch < 3; ++ch) sum[ch] += wt * t[ch];
          wsum += wt;
        }
        if (wsum > 1e-6f) {
          for (int ch = 0; ch < 3; ++ch) o[ch] = sum[ch] / wsum;
          o[3] = 1.0f;
        }
      }
  }
  return std::move(levels.front().px);
}

imaging::RgbaImage compose_cutout(const imaging::RgbaImage& source, std::span<const std::uint8_t> mask,
                                  bool decontaminate) {
  const std::uint32_t w = source.width, h = source.height;
  const std::size_t n = std::size_t{w} * h;
  imaging::RgbaImage out;
  out.width = w, out.height = h;
  out.pixels.assign(n * 4, 0);
  // Rounded product of the two alphas: 200 under a mask value of 128 gives (25600 + 127) / 255 =
  // 100.
  std::vector<std::uint8_t> a(n);
  for (std::size_t i = 0; i < n; ++i)
    a[i] = static_cast<std::uint8_t>((unsigned{source.pixels[i * 4 + 3]} * mask[i] + 127u) / 255u);
  if (!decontaminate) {
    for (std::size_t i = 0; i < n; ++i)
      if (a[i] > 0) std::memcpy(&out.pixels[i * 4], &source.pixels[i * 4], 3), out.pixels[i * 4 + 3] = a[i];
    return out;
  }
  std::vector<std::uint8_t> sure_fg(n), sure_bg(n), loose_fg(n);
  for (std::size_t i = 0; i < n; ++i) sure_fg[i] = a[i] > 249, sure_bg[i] = a[i] <= 5, loose_fg[i] = a[i] > 219;
  std::vector<std::uint8_t> fg_seeds;
  // Prefers seeds four pixels inside the edge, then two, then uneroded ones, and last the looser
  // threshold, so thin shapes still supply foreground colours.
  if (auto two = erode_twice(sure_fg, w, h); any(two)) {
    auto four = erode_twice(two, w, h);
    fg_seeds = any(four) ? std::move(four) : std::move(two);
  } else {
    fg_seeds = any(sure_fg) ? sure_fg : loose_fg;
  }
  auto bg_seeds = erode_twice(sure_bg, w, h);
  if (!any(bg_seeds)) bg_seeds = sure_bg;
  const auto F = push_pull_fill(seeded(source, fg_seeds), w, h);
  const auto B = push_pull_fill(seeded(source, bg_seeds), w, h);
  const auto ring = rings(a, w, h);
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == 0) continue;
    const Colour I{float(source.pixels[i * 4]), float(source.pixels[i * 4 + 1]), float(source.pixels[i * 4 + 2])};
    const bool f_ok = F[i * 4 + 3] > 0.5f, b_ok = B[i * 4 + 3] > 0.5f;
    const Colour Fc{F[i * 4], F[i * 4 + 1], F[i * 4 + 2]}, Bc{B[i * 4], B[i * 4 + 1], B[i * 4 + 2]};
    Colour c = I;
    if (a[i] == 255) {
      // Opaque pixels keep their colour except in the two rings, where the outer one is corrected
      // more strongly.
      if (ring[i] != 3 && f_ok && b_ok) c = despill(I, Fc, Bc, ring[i] == 1 ? 0.55f : 0.25f);
    } else if (f_ok) {
      const float al = a[i] / 255.0f, be = 1.0f - al;
      // Solves I = al * S + be * B for S. The divisor stops at 0.18, since a smaller alpha would
      // magnify noise.
      Colour S = I;
      if (b_ok)
        for (int ch = 0; ch < 3; ++ch) S[ch] = std::clamp((I[ch] - be * Bc[ch]) / std::max(al, 0.18f), 0.0f, 255.0f);
      const float t = std::clamp((al - 0.18f) / 0.55f, 0.0f, 1.0f);
      // Weight of the spread foreground colour against the solved one: 1 up to alpha 0.18, then
      // falling. For a = 128, t is about 0.59 and k about 0.41.
      const float k = std::clamp(std::max(1.0f - t, 0.55f * std::pow(be, 1.35f)), 0.0f, 1.0f);
      for (int ch = 0; ch < 3; ++ch) c[ch] = k * Fc[ch] + (1.0f - k) * S[ch];
      if (b_ok) c = despill(c, Fc, Bc, std::min(0.55f * std::sqrt(be) + 0.35f, 0.9f));
    }
    for (int ch = 0; ch < 3; ++ch) out.pixels[i * 4 + ch] = round_byte(c[ch]);
    out.pixels[i * 4 + 3] = a[i];
  }
  return out;
}

imaging::RgbaImage crop_rgba(const imaging::RgbaImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                             std::uint32_t height) {
  imaging::RgbaImage out;
  if (image.width == 0 || image.height == 0) return out;
  // An origin past the edge moves to the last column or row, and the size is then cut to what
  // remains: x = 90 with width 20 in a 100-wide image gives 10 columns.
  x = std::min(x, image.width - 1), y = std::min(y, image.height - 1);
  width = std::min(width, image.width - x), height = std::min(height, image.height - y);
  out.width = width, out.height = height;
  out.pixels.resize(std::size_t{width} * height * 4);
  for (std::uint32_t r = 0; r < height; ++r)
    std::memcpy(&out.pixels[std::size_t{r} * width * 4], &image.pixels[(std::size_t{y + r} * image.width + x) * 4],
                std::size_t{width} * 4);
  return out;
}

}  // namespace velmora::cutout
