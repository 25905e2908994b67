/*
 * Computes squared distances to the nearest marked pixel by running a one-dimensional transform
 * over each column and then over each row of the result. Both mask overloads feed the same
 * template, which starts marked pixels at 0 and the others at kInfinite. The one-dimensional step
 * builds the lower envelope of parabolas rooted at the finite samples, then reads it off from left
 * to right. Its scratch arrays are allocated once, for the longer side, and reused for every line.
 */
#include "imaging/distance.h"

#include <algorithm>
#include <limits>

namespace velmora::imaging::distance {

namespace {

inline bool infinite(float value) { return value >= kInfiniteThreshold; }

// Squares in 64-bit integers: positions reach far beyond the 32-bit square root.
inline float square(std::size_t x) { return static_cast<float>(static_cast<std::uint64_t>(x) * x); }

template <class Feature>
std::vector<float> transform(std::size_t width, std::size_t height, Feature is_feature) {
  if (width == 0 || height == 0) return {};
  const std::size_t count = width * height;
  std::vector<float> grid(count, kInfinite);
  for (std::size_t i = 0; i < count; ++i)
    if (is_feature(i)) grid[i] = 0.0f;

  const std::size_t m = std::max(width, height);
  std::vector<float> line(m), out(m), z(m + 1);
  std::vector<std::size_t> v(m);

  for (std::size_t x = 0; x < width; ++x) {
    for (std::size_t y = 0; y < height; ++y) line[y] = grid[y * width + x];
    squared_distance_transform_1d(line.data(), height, out.data(), v.data(), z.data());
    for (std::size_t y = 0; y < height; ++y) grid[y * width + x] = out[y];
  }
  // With one feature at (0,0), the column pass leaves 16 at column 0 of row 4; this pass then
  // gives pixel (3,4) 3 * 3 + 16 = 25.
  for (std::size_t y = 0; y < height; ++y) {
    float* row = grid.data() + y * width;
    // The transform reads its samples while writing results into the row, so it needs a copy as
    // input.
    std::copy(row, row + width, line.data());
    squared_distance_transform_1d(line.data(), width, row, v.data(), z.data());
  }
  return grid;
}

}  // namespace

void squared_distance_transform_1d(const float* f, std::size_t n, float* d, std::size_t* v, float* z) {
  if (n == 0) return;
  constexpr float inf = std::numeric_limits<float>::infinity();
  std::size_t k = 0;
  v[0] = 0;
  z[0] = -inf;
  z[1] = inf;
  for (std::size_t q = 1; q < n; ++q) {
    // Infinite samples add no parabola; if all are infinite, the one at 0 stays and the whole line
    // comes out as kInfinite.
    if (infinite(f[q])) continue;
    bool replaced = false;
    float s = 0.0f;
    for (;;) {
      if (infinite(f[v[k]])) {
        if (k == 0) {  // only the starting parabola can be infinite: take its place
          v[0] = q;
          z[0] = -inf;
          z[1] = inf;
          replaced = true;
          break;
        }
        --k;
        continue;
      }
      const float gap = static_cast<float>(q - v[k]);
      // Where the two parabolas cross: zero samples at 0 and 4 give (16 - 0) / 8 = 2.
      s = ((f[q] + square(q)) - (f[v[k]] + square(v[k]))) / (gap + gap);
      // The new parabola wins before the top one's range begins, so the top one is lowest nowhere
      // and is dropped.
      if (k > 0 && s <= z[k]) {
        --k;
        continue;
      }
      break;
    }
    if (replaced) continue;
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = inf;
  }
  k = 0;
  for (std::size_t q = 0; q < n; ++q) {
    while (z[k + 1] < static_cast<float>(q)) ++k;
    if (infinite(f[v[k]])) {
      d[q] = kInfinite;
    } else {
      const float gap = static_cast<float>(q) - static_cast<float>(v[k]);
      d[q] = gap * gap + f[v[k]];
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
