/*
 * Shrinks an image by area averaging, one source row at a time. The constructor works out which
 * source columns feed each output column and with what weight. Each pushed row is then reduced
 * horizontally into row_ and added to sum_ by its vertical share; when an output row is fully
 * covered, it is written to the raster and the sum is cleared. Rows must therefore arrive in
 * order, from the top.
 */
#include "imaging/area_reduce.h"

#include <algorithm>
#include <cmath>

namespace velmora::imaging {
namespace {

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l)); }

}  // namespace

// Positions are kept in integer units in which a source pixel is `dst` long and an output pixel
// `src` long, so coverage is exact and every output pixel's weights sum to one.
AreaReducer::AreaReducer(std::uint32_t src_w, std::uint32_t src_h, std::uint32_t dst_w, std::uint32_t dst_h,
                         bool premultiplied)
    : src_w_(src_w), src_h_(src_h), premultiplied_(premultiplied), row_(std::size_t{dst_w} * 4),
      sum_(std::size_t{dst_w} * 4, 0.0f), out_(RgbaImage::uninitialised(dst_w, dst_h)) {
  taps_.reserve(dst_w);
  columns_.reserve(std::size_t{src_w} + dst_w);
  // Each boundary between output columns splits at most one source pixel, so the taps never exceed
  // src_w + dst_w.
  weights_.reserve(std::size_t{src_w} + dst_w);
  for (std::uint64_t x = 0; x < dst_w; ++x) {
    // For 5 columns reduced to 2, the first output spans 0 to 5 and each source pixel is 2 long:
    // the overlaps 2, 2, 1 give weights 0.4, 0.4, 0.2. The second starts at source column 2 again,
    // taking its other half.
    const std::uint64_t lo = x * src_w, hi = lo + src_w;
    Tap tap{static_cast<std::uint32_t>(weights_.size()), 0};
    for (std::uint64_t i = lo / dst_w; i * dst_w < hi && i < src_w; ++i) {
      const std::uint64_t covered = std::min(hi, (i + 1) * dst_w) - std::max(lo, i * dst_w);
      columns_.push_back(static_cast<std::uint32_t>(i));
      weights_.push_back(static_cast<float>(static_cast<double>(covered) / src_w));
      ++tap.count;
    }
    taps_.push_back(tap);
  }
}

void AreaReducer::reduce_row(const std::uint8_t* row) {
  float* out = row_.data();
  for (const Tap& tap : taps_) {
    float r = 0, g = 0, b = 0, a = 0;
    for (std::uint32_t t = tap.first; t < tap.first + tap.count; ++t) {
      const std::uint8_t* p = row + std::size_t{columns_[t]} * 4;
      const float w = weights_[t];
      // Both cases leave colour scaled by 255 × alpha as a fraction, so emit_row can divide by the
      // alpha sum either way. Premultiplied 64 at alpha 128 yields 255 × 64 / 128 = 127.5, stored
      // as 128.
      const float wc = premultiplied_ ? w * 255.0f : w * p[3];
      r += wc * p[0];
      g += wc * p[1];
      b += wc * p[2];
      a += w * p[3];
    }
    out[0] = r, out[1] = g, out[2] = b, out[3] = a;
    out += 4;
  }
}

void AreaReducer::emit_row() {
  std::uint8_t* d = out_.pixels.data() + std::size_t{dst_row_} * out_.stride();
  for (std::size_t i = 0; i < sum_.size(); i += 4, d += 4) {
    const float a = sum_[i + 3];
    const std::uint8_t alpha = to_byte(a);
    // Also keeps a zero alpha sum from reaching the divisions below.
    if (alpha == 0) {
      d[0] = d[1] = d[2] = d[3] = 0;
      continue;
    }
    d[0] = to_byte(sum_[i] / a);
    d[1] = to_byte(sum_[i + 1] / a);
    d[2] = to_byte(sum_[i + 2] / a);
    d[3] = alpha;
  }
  std::fill(sum_.begin(), sum_.end(), 0.0f);
  ++dst_row_;
}

void AreaReducer::push_rows(const std::uint8_t* rows, std::size_t stride, std::uint32_t count) {
  const std::uint64_t dst_h = out_.height;
  for (std::uint32_t k = 0; k < count && src_row_ < src_h_; ++k, ++src_row_) {
    reduce_row(rows + k * stride);
    std::uint64_t lo = std::uint64_t{src_row_} * dst_h;
    const std::uint64_t hi = lo + dst_h;
    // A source row that straddles two output rows is shared between them. With 5 rows reduced to
    // 2, row 2 spans 4 to 6: one unit completes output row 0, the other opens row 1.
    while (lo < hi && dst_row_ < dst_h) {
      const std::uint64_t end = (std::uint64_t{dst_row_} + 1) * src_h_;
      const std::uint64_t part = std::min(hi, end) - lo;
      const float w = static_cast<float>(static_cast<double>(part) / src_h_);
      for (std::size_t i = 0; i < sum_.size(); ++i) sum_[i] += w * row_[i];
      lo += part;
      // The positions are integers, so this equality is exact and no row is missed through
      // rounding.
      if (lo == end) emit_row();
    }
  }
}

RgbaImage AreaReducer::take() { return std::move(out_); }

RgbaImage area_reduce(const RgbaImage& image, std::uint32_t width, std::uint32_t height, bool premultiplied) {
  AreaReducer reducer(image.width, image.height, width, height, premultiplied);
  reducer.push_rows(image.pixels.data(), image.stride(), image.height);
  return reducer.take();
}

}  // namespace velmora::imaging
