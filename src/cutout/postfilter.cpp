/*
 * Smooths the model's alpha along the colour edges of the image and then clears stray patches,
 * editing one alpha buffer in place. postfilter_matte boxes in the unknown pixels with a margin,
 * guided_blend filters that box, and remove_islands scans the whole image. Islands go last because
 * the blend can set pixels to 0 and so cut a patch loose. Inside the box, planes have their own
 * indices, while trimap and alpha keep those of the full image.
 */
#include "cutout/postfilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "cutout/matte.h"

namespace velmora::cutout {
namespace {

// Origin in full-image pixels, then size; the planes built from it hold w × h values.
struct Box {
  std::uint32_t x0, y0, w, h;
};

using Plane = std::vector<float>;

Plane product(const Plane& a, const Plane& b) {
  Plane out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = a[i] * b[i];
  return out;
}

// The guided filter's output q over the box: guide I (three planes) and input p.
Plane guided(const std::array<Plane, 3>& I, const Plane& p, std::uint32_t w, std::uint32_t h) {
  // Radius 2 gives a 5 × 5 window, smaller at the borders.
  const auto mean = [&](const Plane& v) { return box_mean(v, w, h, 2); };
  std::array<Plane, 3> m{mean(I[0]), mean(I[1]), mean(I[2])};
  const Plane mp = mean(p);
  // Covariances: rr, rg, rb, gg, gb, bb.
  const std::array<std::pair<int, int>, 6> pairs = {{{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}}};
  // Holds means of products at first; the products of the means are subtracted per pixel in the
  // loop below.
  std::array<Plane, 6> cov;
  for (int k = 0; k < 6; ++k) cov[k] = mean(product(I[pairs[k].first], I[pairs[k].second]));
  std::array<Plane, 3> cp{mean(product(I[0], p)), mean(product(I[1], p)), mean(product(I[2], p))};
  const std::size_t n = p.size();
  std::array<Plane, 3> a{Plane(n), Plane(n), Plane(n)};
  Plane b(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Covariance is mean(xy) − mean(x)·mean(y). The 0.015 on the diagonal keeps the matrix
    // invertible where colour is constant: there the covariances are 0, the slopes come out 0 and
    // b is the mean of p, a plain blur.
    const float rr = cov[0][i] - m[0][i] * m[0][i] + 0.015f, rg = cov[1][i] - m[0][i] * m[1][i],
                rb = cov[2][i] - m[0][i] * m[2][i], gg = cov[3][i] - m[1][i] * m[1][i] + 0.015f,
                gb = cov[4][i] - m[1][i] * m[2][i], bb = cov[5][i] - m[2][i] * m[2][i] + 0.015f;
    const float c0 = cp[0][i] - m[0][i] * mp[i], c1 = cp[1][i] - m[1][i] * mp[i], c2 = cp[2][i] - m[2][i] * mp[i];
    // Adjugate of the symmetric matrix.
    const float A = gg * bb - gb * gb, B = -(rg * bb - gb * rb), C = rg * gb - gg * rb;
    const float E = rr * bb - rb * rb, F = -(rr * gb - rg * rb), J = rr * gg - rg * rg;
    const float det = rr * A + rg * B + rb * C;
    float a0 = 0, a1 = 0, a2 = 0;
    // Guards the division. When it fails the slopes stay 0 and the pixel falls back to the window
    // mean.
    if (det > 1e-12f) {
      a0 = (A * c0 + B * c1 + C * c2) / det;
      a1 = (B * c0 + E * c1 + F * c2) / det;
      a2 = (C * c0 + F * c1 + J * c2) / det;
    }
    a[0][i] = a0, a[1][i] = a1, a[2][i] = a2;
    b[i] = mp[i] - (a0 * m[0][i] + a1 * m[1][i] + a2 * m[2][i]);
  }
  // Each pixel lies in several windows, each with its own fit, so the coefficients are averaged
  // before being applied to the pixel's own colour.
  std::array<Plane, 3> ma{mean(a[0]), mean(a[1]), mean(a[2])};
  const Plane mb = mean(b);
  Plane q(n);
  for (std::size_t i = 0; i < n; ++i)
    q[i] = std::clamp(ma[0][i] * I[0][i] + ma[1][i] * I[1][i] + ma[2][i] * I[2][i] + mb[i], 0.0f, 1.0f);
  return q;
}

std::uint8_t transfer(float q, float p, float e) {
  const float v = 0.7f * q + 0.3f * p;
  // e is the share of edge pixels nearby: flat is 1 up to 0.16 and 0 from 0.34. With 30 of 121
  // pixels flagged, e is 0.248 and flat about 0.51.
  const float flat = 1.0f - std::clamp((e - 0.16f) / 0.18f, 0.0f, 1.0f);
  // Flat areas cut at 0.10 and 0.91, busy ones at 0.03 and 0.97. So v = 0.08 becomes 0 on a flat
  // area but 14 on a busy one, where it may be fine detail.
  const float lo = 0.03f + 0.07f * flat, hi = 0.97f - 0.06f * flat;
  if (v <= lo) return 0;
  if (v >= hi) return 255;
  float u = (v - lo) / (hi - lo);
  // Mixes up to 45% of a smoothstep into the ramp. With flat = 1 and v = 0.3, u is 0.247 and the
  // byte 52, where the straight ramp would give 63.
  if (flat > 0.01f) u = (1.0f - 0.45f * flat) * u + 0.45f * flat * u * u * (3.0f - 2.0f * u);
  return static_cast<std::uint8_t>(std::min(std::trunc(u * 255.0f + 0.5f), 255.0f));
}

void guided_blend(const imaging::RgbaImage& src, std::span<const std::uint8_t> tri, std::span<std::uint8_t> alpha,
                  const Box& box) {
  const std::uint32_t W = src.width, w = box.w, h = box.h;
  const std::size_t n = std::size_t{w} * h;
  std::array<Plane, 3> I{Plane(n), Plane(n), Plane(n)};
  Plane p(n);
  std::vector<std::uint8_t> uncertain(n);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::size_t g = std::size_t{box.y0 + y} * W + box.x0 + x, k = std::size_t{y} * w + x;
      const std::uint8_t* px = &src.pixels[g * 4];
      const float a = px[3] / 255.0f;
      // Laid over white, so the colour hidden under transparent pixels cannot create edges for the
      // guide.
      for (int c = 0; c < 3; ++c) I[c][k] = ((1.0f - a) * 255.0f + a * px[c]) / 255.0f;
      // Alpha is copied before anything is written, so results do not depend on the order in which
      // pixels are visited.
      p[k] = alpha[g] / 255.0f;
      uncertain[k] = alpha[g] > 0 && alpha[g] < 255;
    }
  // Uncertain-near: any uncertain pixel in the 5 × 5 window, through a box count.
  Plane u(n);
  for (std::size_t k = 0; k < n; ++k) u[k] = uncertain[k];
  const Plane near = box_mean(u, w, h, 2);
  Plane flags(n, 0.0f);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // Neighbours are clamped to the box, so its border pixels compare with themselves on one
      // side.
      const std::uint32_t l = x ? x - 1 : 0, r = std::min(x + 1, w - 1), t = y ? y - 1 : 0, d = std::min(y + 1, h - 1);
      float gx = 0, gy = 0;
      for (int c = 0; c < 3; ++c) {
        gx = std::max(gx, std::abs(I[c][std::size_t{y} * w + r] - I[c][std::size_t{y} * w + l]));
        gy = std::max(gy, std::abs(I[c][std::size_t{d} * w + x] - I[c][std::size_t{t} * w + x]));
      }
      // The strongest channel counts in each direction. A step in one direction only must exceed
      // 0.11, about 28 levels of 255, to be flagged.
      if ((gx + gy) * 0.5f > 0.055f) flags[std::size_t{y} * w + x] = 1.0f;
    }
  const Plane e = box_mean(flags, w, h, 5);
  const Plane q = guided(I, p, w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::size_t g = std::size_t{box.y0 + y} * W + box.x0 + x, k = std::size_t{y} * w + x;
      // Sure pixels keep their alpha, and so do unknown ones whose whole 5 × 5 window is already 0
      // or 255.
      if (tri[g] == 128 && near[k] > 0.0f) alpha[g] = transfer(q[k], p[k], e[k]);
    }
}

}  // namespace

void remove_islands(std::span<const std::uint8_t> mask, std::span<std::uint8_t> alpha, std::uint32_t width,
                    std::uint32_t height) {
  const std::size_t n = std::size_t{width} * height;
  if (n == 0) return;
  const auto strong = static_cast<std::size_t>(
      std::count_if(alpha.begin(), alpha.begin() + n, [](std::uint8_t a) { return a >= 128; }));
  // With no strong pixel anywhere, no unanchored patch could pass the test below, so a faint matte
  // is left as it is.
  if (strong == 0) return;
  // A thousandth of the strong pixels, held within 24..128: 10,000 give 24, 50,000 give 50, a
  // million give 128.
  const std::size_t threshold = std::clamp<std::size_t>(strong / 1000, 24, 128);
  std::vector<std::uint8_t> seen(n, 0);
  std::vector<std::size_t> work, component;
  for (std::size_t start = 0; start < n; ++start) {
    if (seen[start] || alpha[start] == 0) continue;
    component.clear();
    // An explicit stack, since a patch can span the image and recursion could exhaust the call
    // stack.
    work.assign(1, start);
    seen[start] = 1;
    std::size_t high = 0;
    bool anchored = false;
    while (!work.empty()) {
      const std::size_t i = work.back();
      work.pop_back();
      component.push_back(i);
      high += alpha[i] >= 128;
      anchored |= mask[i] >= 128;
      const std::size_t x = i % width;
      const auto visit = [&](std::size_t j) {
        // Marked when pushed, not when popped, so a pixel reached from two neighbours enters the
        // patch once.
        if (!seen[j] && alpha[j] > 0) seen[j] = 1, work.push_back(j);
      };
      // The column tests stop a step from wrapping into the next row. Diagonal contact does not
      // join patches.
      if (x > 0) visit(i - 1);
      if (x + 1 < width) visit(i + 1);
      if (i >= width) visit(i - width);
      if (i + width < n) visit(i + width);
    }
    // One pixel on the hard selection keeps a patch. Otherwise it needs both size and 16 strong
    // pixels: at threshold 50, a patch of 60 with 10 strong ones is cleared.
    if (anchored || (component.size() >= threshold && high >= 16)) continue;
    for (std::size_t i : component) alpha[i] = 0;
  }
}

void postfilter_matte(const imaging::RgbaImage& source, std::span<const std::uint8_t> trimap,
                      std::span<const std::uint8_t> mask, std::span<std::uint8_t> alpha) {
  const std::uint32_t W = source.width, H = source.height;
  // Smaller images skip the filter but still go through island removal.
  if (W >= 4 && H >= 4) {
    std::uint32_t x0 = W, y0 = H, x1 = 0, y1 = 0;
    bool any = false;
    for (std::uint32_t y = 0; y < H; ++y)
      for (std::uint32_t x = 0; x < W; ++x)
        if (trimap[std::size_t{y} * W + x] == 128) {
          any = true;
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    if (any) {
      // The filters reach at most 6 pixels (a 5-pixel window over gradients that look 1 further),
      // so a margin of 8 gives unknown pixels real neighbours. The comparison keeps the unsigned
      // subtraction from wrapping.
      const std::uint32_t l = x0 > 8 ? x0 - 8 : 0, t = y0 > 8 ? y0 - 8 : 0;
      // The end is exclusive, hence 9: unknown columns 20..40 give 12..49, a width of 37.
      const std::uint32_t r = std::min(x1 + 9, W), b = std::min(y1 + 9, H);
      guided_blend(source, trimap, alpha, Box{l, t, r - l, b - t});
    }
  }
  remove_islands(mask, alpha, W, H);
}

}  // namespace velmora::cutout
