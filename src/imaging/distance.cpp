#include "imaging/distance.h"

#include <algorithm>

namespace velmora::imaging::distance {

namespace {

using Wide = __int128;

inline bool infinite(float value) { return value >= kInfiniteThreshold; }

// a ≤ b for finite crossings.
inline bool at_or_before(const Crossing& a, const Crossing& b) { return Wide{a.num} * b.den <= Wide{b.num} * a.den; }

// The crossing lies before sample q (+infinity never does).
inline bool before(const Crossing& z, std::size_t q) {
  return z.den != 0 && Wide{z.num} < Wide{static_cast<std::int64_t>(q)} * z.den;
}

// Columns are transformed this many at a time, so that gathering them reads whole cache lines
// of each row instead of one value per row.
constexpr std::size_t kColumnBlock = 16;

template <class Feature>
std::vector<float> transform(std::size_t width, std::size_t height, Feature is_feature) {
  if (width == 0 || height == 0) return {};
  const std::size_t count = width * height;
  std::vector<float> grid(count, kInfinite);
  for (std::size_t i = 0; i < count; ++i)
    if (is_feature(i)) grid[i] = 0.0f;

  const std::size_t m = std::max(width, height);
  std::vector<float> lines(kColumnBlock * height), out(m);
  std::vector<Crossing> z(m + 1);
  std::vector<std::size_t> v(m);

  for (std::size_t x0 = 0; x0 < width; x0 += kColumnBlock) {
    const std::size_t block = std::min(kColumnBlock, width - x0);
    for (std::size_t y = 0; y < height; ++y)
      for (std::size_t j = 0; j < block; ++j) lines[j * height + y] = grid[y * width + x0 + j];
    for (std::size_t j = 0; j < block; ++j) {
      float* line = lines.data() + j * height;
      squared_distance_transform_1d(line, height, out.data(), v.data(), z.data());
      std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(height), line);
    }
    for (std::size_t y = 0; y < height; ++y)
      for (std::size_t j = 0; j < block; ++j) grid[y * width + x0 + j] = lines[j * height + y];
  }
  std::vector<float> line(width);
  for (std::size_t y = 0; y < height; ++y) {
    float* row = grid.data() + y * width;
    std::copy(row, row + width, line.data());
    squared_distance_transform_1d(line.data(), width, row, v.data(), z.data());
  }
  return grid;
}

}  // namespace

void squared_distance_transform_1d(const float* f, std::size_t n, float* d, std::size_t* v, Crossing* z) {
  if (n == 0) return;
  constexpr Crossing unbounded{0, 0};
  std::size_t k = 0;
  v[0] = 0;
  z[0] = unbounded;
  z[1] = unbounded;
  for (std::size_t q = 1; q < n; ++q) {
    if (infinite(f[q])) continue;
    bool replaced = false;
    Crossing s;
    for (;;) {
      if (infinite(f[v[k]])) {
        if (k == 0) {  // only the starting parabola can be infinite: take its place
          v[0] = q;
          z[0] = unbounded;
          z[1] = unbounded;
          replaced = true;
          break;
        }
        --k;
        continue;
      }
      // s = ((f[q] + q²) − (f[p] + p²)) / (2(q − p)) with q² − p² = (q − p)(q + p), all exact.
      const auto p = static_cast<std::int64_t>(v[k]), qi = static_cast<std::int64_t>(q);
      s.num = (static_cast<std::int64_t>(f[q]) - static_cast<std::int64_t>(f[v[k]])) + (qi - p) * (qi + p);
      s.den = 2 * (qi - p);
      if (k > 0 && at_or_before(s, z[k])) {
        --k;
        continue;
      }
      break;
    }
    if (replaced) continue;
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = unbounded;
  }
  k = 0;
  for (std::size_t q = 0; q < n; ++q) {
    while (before(z[k + 1], q)) ++k;
    if (infinite(f[v[k]])) {
      d[q] = kInfinite;
    } else {
      const auto gap = static_cast<std::int64_t>(q) - static_cast<std::int64_t>(v[k]);
      d[q] = static_cast<float>(gap * gap + static_cast<std::int64_t>(f[v[k]]));
    }
  }
}

std::vector<float> squared_distance_transform(std::span<const bool> mask, std::uint32_t width,
                                              std::uint32_t height) {
  return transform(width, height, [&](std::size_t i) { return mask[i]; });
}

std::vector<float> squared_distance_transform(std::span<const std::uint8_t> mask, std::uint32_t width,
                                              std::uint32_t height) {
  return transform(width, height, [&](std::size_t i) { return mask[i] != 0; });
}

}  // namespace velmora::imaging::distance
