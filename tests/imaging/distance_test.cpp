/*
 * The transform gives each pixel its squared distance to the nearest nonzero mask pixel, and these
 * tests compare it exactly, without tolerance. Small masks are worked by hand, random ones are
 * checked against an exhaustive search, and one long line covers large squares. Masks and results
 * are row by row, indexed y * w + x.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "imaging/distance.h"

namespace velmora::test {
namespace {

using imaging::distance::kInfinite;
using imaging::distance::squared_distance_transform;

// Takes ints so that cases can be written as plain lists, and narrows them to the bytes the
// transform reads.
std::vector<float> edt(const std::vector<int>& mask, std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> m(mask.begin(), mask.end());
  return squared_distance_transform(std::span<const std::uint8_t>(m), w, h);
}

TEST(DistanceTransform, SmallMasks) {
  struct Case {
    std::vector<int> mask;
    std::uint32_t w, h;
    std::vector<float> expected;
  };
  // In the third case the feature is the top left corner, so the pixel at x = 2, y = 1 gets 4 + 1
  // = 5.
  const std::vector<Case> cases = {
      {{0, 0, 1, 0, 0}, 5, 1, {4, 1, 0, 1, 4}},
      {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 3, 3, {2, 1, 2, 1, 0, 1, 2, 1, 2}},
      {{1, 0, 0, 0, 0, 0, 0, 0, 0}, 3, 3, {0, 1, 4, 1, 2, 5, 4, 5, 8}},
      {{1, 1, 1, 1}, 2, 2, {0, 0, 0, 0}},
      {{1}, 1, 1, {0}},
  };
  for (const auto& c : cases) EXPECT_EQ(edt(c.mask, c.w, c.h), c.expected);
}

TEST(DistanceTransform, EmptyMaskIsInfiniteAndZeroSidesAreEmpty) {
  for (float d : edt(std::vector<int>(12, 0), 4, 3)) EXPECT_EQ(std::bit_cast<std::uint32_t>(d), 0x5D5E0B6Bu);
  EXPECT_TRUE(edt({}, 0, 5).empty());
  EXPECT_TRUE(edt({}, 5, 0).empty());
}

TEST(DistanceTransform, MatchesBruteForceOnRandomMasks) {
  // A fixed seed repeats the same masks on every run, so a reported round can be reproduced.
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const std::uint32_t w = 1 + rng() % 23, h = 1 + rng() % 19;
    // Ranges from 0 to 0.2475. At 0 the mask has no feature, and best keeps its starting value
    // kInfinite.
    const double density = (rng() % 100) / 400.0;
    std::vector<int> mask(w * h);
    for (auto& m : mask) m = (rng() % 1000) < density * 1000;
    const auto got = edt(mask, w, h);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        double best = kInfinite;
        for (std::uint32_t fy = 0; fy < h; ++fy)
          for (std::uint32_t fx = 0; fx < w; ++fx)
            if (mask[fy * w + fx]) best = std::min(best, double(fx - double(x)) * (fx - double(x)) + (fy - double(y)) * (fy - double(y)));
        // Exact equality holds because the largest squared distance is 22² + 18² = 808, a whole
        // number float represents exactly. The search subtracts in double, since unsigned
        // coordinates would wrap when the feature lies left of or above the pixel.
        ASSERT_EQ(got[y * w + x], static_cast<float>(best)) << "round " << round << " at " << x << "," << y;
      }
  }
}

TEST(DistanceTransform, LongLinesKeepExactSquares) {
  // A feature at one end of a line longer than 65536 pixels: 32-bit squares would overflow.
  const std::size_t n = 70000;
  std::vector<std::uint8_t> mask(n, 0);
  mask[n - 1] = 1;
  const auto d = squared_distance_transform(std::span<const std::uint8_t>(mask), n, 1);
  EXPECT_EQ(d[n - 1], 0.0f);
  EXPECT_EQ(d[n - 2], 1.0f);
  // 69999² is 4899860001, beyond the 32-bit limit of 4294967295. It is computed in double and
  // rounded once to float, as the result must be.
  EXPECT_EQ(d[0], static_cast<float>(static_cast<double>(n - 1) * (n - 1)));
}

}  // namespace
}  // namespace velmora::test
