#include <gtest/gtest.h>

#include <limits>

#include "split/split.h"

namespace velmora::test {
namespace {

using split::Cuts;

TEST(SplitCuts, GridRoundsToTheNearestWithHalvesUp) {
  struct Case {
    std::uint32_t length, count;
    Cuts cuts;
  };
  const Case cases[] = {
      {100, 3, {0, 33, 67, 100}},
      {5, 2, {0, 3, 5}},
      {7, 3, {0, 2, 5, 7}},     // 2.33 and 4.67 round to 2 and 5
      {9, 4, {0, 2, 5, 7, 9}},  // 2.25, 4.5 (half up), 6.75
      {6, 6, {0, 1, 2, 3, 4, 5, 6}},
      {1, 1, {0, 1}},
      {101, 20, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 51, 56, 61, 66, 71, 76, 81, 86, 91, 96, 101}},
      // i × L does not fit in 32 bits here.
      {4'000'000'000u, 3, {0, 1'333'333'333u, 2'666'666'667u, 4'000'000'000u}},
  };
  for (const auto& c : cases) {
    auto cuts = split::grid_cut_positions(c.length, c.count);
    ASSERT_TRUE(cuts) << cuts.error();
    EXPECT_EQ(*cuts, c.cuts) << c.length << " in " << c.count;
  }
}

TEST(SplitCuts, GridRefusesCountsOutOfRange) {
  EXPECT_EQ(split::grid_cut_positions(100, 0).error(), "split count 0 must be between 1 and 20");
  EXPECT_EQ(split::grid_cut_positions(100, 21).error(), "split count 21 must be between 1 and 20");
  EXPECT_EQ(split::grid_cut_positions(6, 7).error(), "image dimension (6px) is smaller than split count (7)");
}

TEST(SplitCuts, FixedLeavesTheRestToTheLastTile) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    std::uint32_t length;
    std::optional<std::uint32_t> tile;
    Cuts cuts;
  };
  const Case cases[] = {
      {1000, 300, {0, 300, 600, 900, 1000}},
      {900, 300, {0, 300, 600, 900}},
      {500, std::nullopt, {0, 500}},
      {100, 100, {0, 100}},
      {100, 150, {0, 100}},
      {3, 1, {0, 1, 2, 3}},
      // The running offset would wrap past 2^32 in 32 bits.
      {kMax, kMax - 1, {0, kMax - 1, kMax}},
  };
  for (const auto& c : cases) {
    auto cuts = split::fixed_cut_positions(c.length, c.tile);
    ASSERT_TRUE(cuts) << cuts.error();
    EXPECT_EQ(*cuts, c.cuts) << c.length << " by " << c.tile.value_or(0);
  }
  EXPECT_EQ(split::fixed_cut_positions(0, 10).error(), "image dimension cannot be zero");
  EXPECT_EQ(split::fixed_cut_positions(10, 0).error(), "tile size must be greater than zero");
}

}  // namespace
}  // namespace velmora::test
