/*
 * Checks where split cuts fall along one side of an image, for an equal grid and for a fixed tile
 * size. The expected positions come from a shared JSON table, with one list for each kind of
 * split. The refusals are written out in the tests with their exact texts.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "split/split.h"

namespace velmora::test {
namespace {

using split::Cuts;

// The table the interface's cut planner is tested against too (ui/tests/split.test.ts).
nlohmann::json cut_table() {
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/tests/fixtures/split/cuts.json");
  return nlohmann::json::parse(in);
}

TEST(SplitCuts, GridRoundsToTheNearestWithHalvesUp) {
  const auto table = cut_table();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(table["grid"].empty());
  for (const auto& c : table["grid"]) {
    const auto length = c["length"].get<std::uint32_t>();
    const auto count = c["count"].get<std::uint32_t>();
    auto cuts = split::grid_cut_positions(length, count);
    ASSERT_TRUE(cuts) << cuts.error();
    EXPECT_EQ(*cuts, c["cuts"].get<Cuts>()) << length << " in " << count;
  }
}

TEST(SplitCuts, GridRefusesCountsOutOfRange) {
  EXPECT_EQ(split::grid_cut_positions(100, 0).error(), "split count 0 must be between 1 and 20");
  EXPECT_EQ(split::grid_cut_positions(100, 21).error(), "split count 21 must be between 1 and 20");
  // 7 is within 1 to 20, so what refuses it is the side: 6 pixels cannot give 7 tiles of at least
  // one pixel.
  EXPECT_EQ(split::grid_cut_positions(6, 7).error(), "image dimension (6px) is smaller than split count (7)");
}

TEST(SplitCuts, FixedLeavesTheRestToTheLastTile) {
  const auto table = cut_table();
  ASSERT_FALSE(table["fixed"].empty());
  for (const auto& c : table["fixed"]) {
    const auto length = c["length"].get<std::uint32_t>();
    // A null tile in the table means no tile size for this side, passed on as nullopt; the failure
    // message prints it as 0.
    const auto tile = c["tile"].is_null() ? std::nullopt : std::optional(c["tile"].get<std::uint32_t>());
    auto cuts = split::fixed_cut_positions(length, tile);
    ASSERT_TRUE(cuts) << cuts.error();
    EXPECT_EQ(*cuts, c["cuts"].get<Cuts>()) << length << " by " << tile.value_or(0);
  }
  EXPECT_EQ(split::fixed_cut_positions(0, 10).error(), "image dimension cannot be zero");
  EXPECT_EQ(split::fixed_cut_positions(10, 0).error(), "tile size must be greater than zero");
}

}  // namespace
}  // namespace velmora::test
