/*
 * Checks plan_frames, which decides from the source delays and the edit parameters which frames
 * are played, in what order and for how long. The source_of helper makes a source with nothing but
 * delays, whole makes parameters that keep every frame, and each case changes those before
 * planning. The plan is then compared as pairs of index and delay, along with the retimed flag and
 * the count of frames dropped for being too short.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gif/pipeline.h"

namespace velmora::gif {
namespace {

GifInfo source_of(std::vector<std::uint16_t> delays) {
  GifInfo info;
  // The count must be taken before the next line moves the vector away.
  info.frameCount = delays.size();
  info.frameDelaysCs = std::move(delays);
  return info;
}

using Frames = std::vector<std::pair<std::uint64_t, std::uint16_t>>;

Frames frames_of(const FramePlan& plan) {
  Frames out;
  for (const auto& f : plan.frames) out.emplace_back(f.index, f.delay);
  return out;
}

// The last kept index is inclusive, so count must be at least 1.
GifEditParams whole(std::size_t count) {
  GifEditParams p;
  p.trim_end = count - 1;
  return p;
}

TEST(FramePlan, UntouchedKeepsEveryFrameWithoutSelection) {
  const auto plan = plan_frames(source_of({1, 10, 3}), whole(3));
  // Raising the first delay from 1 to the minimum of 2 does not count as retiming, so this plan
  // needs no frame selection.
  EXPECT_FALSE(plan.retimed);
  EXPECT_EQ(plan.dropped_for_min_delay, 0u);
  EXPECT_EQ(frames_of(plan), (Frames{{0, 2}, {1, 10}, {2, 3}}));
}

TEST(FramePlan, Cases) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> delays;
    std::function<void(GifEditParams&)> edit;
    Frames expected;
    // Counts only frames dropped because their delay fell below 2. Frames removed by the fps cap
    // or by skipping leave it at 0.
    std::uint64_t dropped = 0;
  };
  const std::vector<std::uint16_t> ten(10, 10);
  // Short delays add up until they reach the minimum, and the frame that reaches it is shown. At
  // speed 4 a delay of 2 becomes 0.5, so four frames make one and indexes 3 and 7 stay. A 30 fps
  // cap needs 3.33, so two delays of 3 merge into 6. Skipping instead keeps the first frame of
  // each group with the group's whole time: 10 frames with skip 4 give 40, 40 and 20. Skipping
  // comes after reversal, so 4, 3, 2, 1, 0 with skip 2 starts at 4.
  const Case cases[] = {
      {"trim ends swapped", ten, [](auto& p) { p.trim_start = 5, p.trim_end = 2; }, {{2, 10}, {3, 10}, {4, 10}, {5, 10}}},
      {"trim end beyond the last", {10, 10, 10}, [](auto& p) { p.trim_start = 1, p.trim_end = 99; }, {{1, 10}, {2, 10}}},
      {"only frame 0", ten, [](auto& p) { p.trim_end = 0; }, {{0, 10}}},
      {"speed 2", {10, 10}, [](auto& p) { p.speed = 2; }, {{0, 5}, {1, 5}}},
      {"speed 4 on delays of 2", std::vector<std::uint16_t>(8, 2), [](auto& p) { p.speed = 4; }, {{3, 2}, {7, 2}}, 6},
      {"speed not a number", {10, 10}, [](auto& p) { p.speed = std::nan(""), p.reverse = true; }, {{1, 10}, {0, 10}}},
      {"30 fps cap on delays of 3", {3, 3, 3, 3}, [](auto& p) { p.max_fps = 30; }, {{1, 6}, {3, 6}}},
      {"0 fps means no cap", {3, 3}, [](auto& p) { p.max_fps = 0, p.reverse = true; }, {{1, 3}, {0, 3}}},
      {"skip 3", ten, [](auto& p) { p.frame_skip = 3; }, {{0, 30}, {3, 30}, {6, 30}, {9, 10}}},
      {"skip 9 counts as 4", ten, [](auto& p) { p.frame_skip = 9; }, {{0, 40}, {4, 40}, {8, 20}}},
      {"reverse with skip 2", {10, 10, 10, 10, 10}, [](auto& p) { p.reverse = true, p.frame_skip = 2; },
       {{4, 20}, {2, 20}, {0, 10}}},
      {"ping-pong", {10, 10, 10, 10}, [](auto& p) { p.playback_order = GifPlaybackOrder::PingPong; },
       {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {2, 10}, {1, 10}}},
      {"ping-pong ignores reverse", {10, 10, 10}, [](auto& p) { p.playback_order = GifPlaybackOrder::PingPong, p.reverse = true; },
       {{0, 10}, {1, 10}, {2, 10}, {1, 10}}},
      {"ping-pong on two frames", {10, 10, 10}, [](auto& p) { p.playback_order = GifPlaybackOrder::PingPong, p.trim_end = 1; },
       {{0, 10}, {1, 10}}},
      {"reverse order", {4, 5, 6}, [](auto& p) { p.playback_order = GifPlaybackOrder::Reverse; }, {{2, 6}, {1, 5}, {0, 4}}},
      {"a short last delay joins the frame before", {10, 1, 10}, [](auto& p) { p.trim_end = 1; }, {{0, 11}}, 1},
      {"one short frame at speed 2", {1, 10}, [](auto& p) { p.trim_end = 0, p.speed = 2; }, {{0, 2}}},
  };
  for (const auto& c : cases) {
    // Starts from all frames, so a case that sets no trim covers its whole source.
    GifEditParams p = whole(c.delays.size());
    c.edit(p);
    const auto plan = plan_frames(source_of(c.delays), p);
    // Trimming alone sets the flag too, since gifsicle must then be told which frames to take.
    EXPECT_TRUE(plan.retimed) << c.what;
    EXPECT_EQ(frames_of(plan), c.expected) << c.what;
    EXPECT_EQ(plan.dropped_for_min_delay, c.dropped) << c.what;
  }
}

TEST(FramePlan, LongSelectionsStayWithinTheArgumentBound) {
  std::vector<SelectedFrame> frames;
  // Alternating delays are the worst case, as every frame would otherwise need a run of its own.
  for (std::uint64_t i = 0; i < 3000; ++i) frames.push_back({i, static_cast<std::uint16_t>(i % 2 ? 4 : 3)});
  EXPECT_EQ(bounded_frame_selection_args(frames), (std::vector<std::string>{"-d", "4", "#0-2999"}));
}

}  // namespace
}  // namespace velmora::gif
