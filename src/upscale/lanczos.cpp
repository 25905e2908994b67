/*
 * Resizes interleaved 8-bit pixels with one weight table per axis, both built before the first
 * output row. For each output row the vertical weights blend source rows into a float row, which
 * the horizontal weights then reduce to output pixels. Keeping that row in float means values are
 * rounded once, at the very end.
 */
#include "upscale/lanczos.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velmora::upscale {
namespace {

double sinc(double x) {
  // The limit at 0, where the formula would divide 0 by 0.
  if (x == 0) return 1;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double lanczos3(double x) { return std::abs(x) < 3 ? sinc(x) * sinc(x / 3) : 0; }

// For every output position along one axis: the first source index and the normalised weights.
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<float> weights;
  // Slots per output position in the flat weight table; those beyond `count` stay 0.
  std::uint32_t stride = 0;
};

Taps taps_for(std::uint32_t in, std::uint32_t out) {
  Taps t;
  const double scale = double(in) / out;
  const double stretch = std::max(scale, 1.0);  // widened when shrinking, so it also low-passes
  const double support = 3 * stretch;
  // Shrinking 1024 to 256 gives scale 4, support 12 and stride 25; enlarging keeps support 3 and
  // stride 7.
  t.stride = static_cast<std::uint32_t>(std::ceil(support)) * 2 + 1;
  t.first.resize(out), t.count.resize(out), t.weights.assign(std::size_t{out} * t.stride, 0.0f);
  std::vector<double> w(t.stride);
  for (std::uint32_t i = 0; i < out; ++i) {
    // Pixel centres lie at half positions. At scale 4, output 0 has centre 2, so its window from
    // -10 to 14 is cut to source pixels 0 to 13.
    const double centre = (i + 0.5) * scale;
    const auto lo = static_cast<std::int64_t>(std::max(0.0, std::floor(centre - support)));
    const auto hi = static_cast<std::int64_t>(std::min(double(in), std::ceil(centre + support)));
    const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(hi - lo, t.stride));
    double sum = 0;
    for (std::uint32_t k = 0; k < n; ++k) sum += w[k] = lanczos3((double(lo + k) + 0.5 - centre) / stretch);
    // Dividing by the sum makes the weights total 1, so a window cut at the border does not change
    // the brightness of flat areas.
    for (std::uint32_t k = 0; k < n; ++k) t.weights[std::size_t{i} * t.stride + k] = float(sum != 0 ? w[k] / sum : 0);
    t.first[i] = static_cast<std::uint32_t>(lo), t.count[i] = n;
  }
  return t;
}

// The filter has negative lobes, so a sum can fall below 0 or exceed 255 next to sharp edges;
// without the clamp it would wrap around.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

// Source rows are still being read while output rows are written, so the two buffers must not
// overlap. Source rows are packed, with no padding between them.
Status lanczos3_resample(const PlaneView& src, std::uint32_t out_width, std::uint32_t out_height, std::uint8_t* out,
                         std::size_t out_step) {
  if (src.width == 0 || src.height == 0 || out_width == 0 || out_height == 0) return fail("zero size");
  const unsigned c = src.channels;
  const Taps h = taps_for(src.width, out_width);
  const Taps v = taps_for(src.height, out_height);
  const std::size_t row_len = std::size_t{src.width} * c;
  std::vector<float> column(row_len);
  for (std::uint32_t y = 0; y < out_height; ++y) {
    std::fill(column.begin(), column.end(), 0.0f);
    const float* vw = &v.weights[std::size_t{y} * v.stride];
    for (std::uint32_t k = 0; k < v.count[y]; ++k) {
      const std::uint8_t* row = src.data + std::size_t{v.first[y] + k} * row_len;
      const float wk = vw[k];
      for (std::size_t i = 0; i < row_len; ++i) column[i] += wk * row[i];
    }
    std::uint8_t* dst = out + std::size_t{y} * out_width * out_step;
    for (std::uint32_t x = 0; x < out_width; ++x, dst += out_step) {
      const float* hw = &h.weights[std::size_t{x} * h.stride];
      const float* base = column.data() + std::size_t{h.first[x]} * c;
      for (unsigned ch = 0; ch < c; ++ch) {
        float s = 0;
        for (std::uint32_t k = 0; k < h.count[x]; ++k) s += hw[k] * base[std::size_t{k} * c + ch];
        dst[ch] = to_byte(s);
      }
    }
  }
  return {};
}

}  // namespace velmora::upscale
