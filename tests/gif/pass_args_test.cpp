/*
 * Checks the helpers that turn a request into pieces of a gifsicle command line. A quality becomes
 * a lossy level and a colour count, a list of selected frames becomes runs and then "-d" and "#"
 * arguments, and paths become arguments that gifsicle cannot take for options. The helpers are
 * called directly, with no gifsicle run.
 */
#include "gif/pass_args.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace velmora::gif {
namespace {

using Args = std::vector<std::string>;

TEST(QualityToGifsicle, CheckValues) {
  struct Case {
    // Held as an int so that a failure prints a number; a uint8_t would print as a character.
    int quality;
    std::uint16_t lossy;
    // Absent from quality 86 up, where colours are not reduced. Below that the rows follow
    // straight lines between fixed points: quality 60 lies three quarters of the way from 45 (150,
    // 64) to 65 (100, 128), giving 112.5, rounded to 113, and 112.
    std::optional<std::uint16_t> colors;
  } cases[] = {
      {0, 180, 32},  {10, 180, 32}, {30, 163, 50},  {44, 151, 63},  {45, 150, 64},   {60, 113, 112},
      {64, 103, 125}, {65, 100, 128}, {70, 87, 149}, {79, 63, 188}, {80, 60, 192},   {81, 57, 203},
      {85, 43, 245}, {86, 39, {}},  {89, 29, {}},   {90, 25, {}},   {93, 18, {}},    {95, 13, {}},
      {99, 3, {}},   {100, 0, {}},  {255, 0, {}},
  };
  for (const auto& c : cases) {
    const auto mapped = quality_to_gifsicle_params(static_cast<std::uint8_t>(c.quality));
    EXPECT_EQ(mapped.lossy, c.lossy) << c.quality;
    EXPECT_EQ(mapped.colors, c.colors) << c.quality;
  }
}

TEST(FrameSelection, RunsFollowIndexAndDelay) {
  struct Case {
    const char* what;
    std::vector<SelectedFrame> frames;
    Args args;
  } cases[] = {
      {"ascending then a new delay", {{0, 5}, {1, 5}, {2, 5}, {3, 7}}, {"-d", "5", "#0-2", "-d", "7", "#3"}},
      {"descending", {{9, 4}, {8, 4}, {7, 4}}, {"-d", "4", "#9-7"}},
      {"a turn ends the run", {{2, 4}, {3, 4}, {2, 4}}, {"-d", "4", "#2-3", "-d", "4", "#2"}},
      {"a gap ends the run", {{0, 4}, {2, 4}, {1, 4}}, {"-d", "4", "#0", "-d", "4", "#2-1"}},
      {"nothing", {}, {}},
  };
  // A run grows while the delay stays the same and the index keeps moving by one in the same
  // direction. In 0, 2, 1 the jump leaves 0 alone, and 2, 1 then form a descending run.
  for (const auto& c : cases) EXPECT_EQ(frame_selection_args(frame_runs(c.frames)), c.args) << c.what;
}

TEST(FrameSelection, OverlongSelectionIsEvenedOut) {
  std::vector<SelectedFrame> frames;
  // No two neighbours share a delay, so this would need 3000 runs of three arguments each. Evening
  // turns 3 into 4, and a single run remains.
  for (std::uint64_t i = 0; i < 3000; ++i) frames.push_back({i, static_cast<std::uint16_t>(i % 2 ? 4 : 3)});
  EXPECT_EQ(bounded_frame_selection_args(frames), (Args{"-d", "4", "#0-2999"}));
  // Short lists keep their delays; 0 and 65535 are evened to 2 and 65534 only when too long.
  EXPECT_EQ(bounded_frame_selection_args({{0, 3}, {1, 4}}), (Args{"-d", "3", "#0", "-d", "4", "#1"}));
  frames.clear();
  for (std::uint64_t i = 0; i < 3000; ++i) frames.push_back({i, static_cast<std::uint16_t>(i % 2 ? 65535 : 0)});
  const auto evened = bounded_frame_selection_args(frames);
  // Each run takes three arguments, so positions 1 and 4 hold the delays of the first two runs.
  EXPECT_EQ(evened[1], "2");
  EXPECT_EQ(evened[4], "65534");
}

TEST(GifsicleNames, PathArgumentsAndTemporaryNames) {
  // A leading "-" would read as an option and a leading "#" as a frame selection. An absolute path
  // needs no prefix, and a byte that is not valid UTF-8 becomes the replacement character.
  EXPECT_EQ(gifsicle_path_arg("-o.gif"), "./-o.gif");
  EXPECT_EQ(gifsicle_path_arg("#1.gif"), "./#1.gif");
  EXPECT_EQ(gifsicle_path_arg("/tmp/-a.gif"), "/tmp/-a.gif");
  EXPECT_EQ(gifsicle_path_arg("a\xff.gif"), "a\xEF\xBF\xBD.gif");

  // Equal arguments must still give different names, since one process makes several temporary
  // files in the same directory.
  const auto first = temp_gif_path("/work", "gif-out");
  const auto second = temp_gif_path("/work", "gif-out");
  EXPECT_NE(first, second);
  const std::string stem = "gif-out-" + std::to_string(::getpid()) + "-";
  EXPECT_EQ(first.parent_path(), "/work");
  EXPECT_TRUE(first.filename().string().starts_with(stem)) << first;
  EXPECT_EQ(first.extension(), ".gif");
}

}  // namespace
}  // namespace velmora::gif
