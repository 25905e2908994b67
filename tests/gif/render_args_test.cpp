/*
 * Checks the full argument list that render_pass_args builds for one gifsicle pass, without
 * running gifsicle. The options helper verifies the fixed start and end of the list and returns
 * only the part before the input, which the geometry, loop and colour tests compare. The last test
 * compares whole lists, because frame selections come after the input. Order matters throughout:
 * geometry precedes the loop option, then come the optimisation level, lossy and colours.
 */
#include <gtest/gtest.h>

#include "gif/pipeline.h"
#include "gif/render.h"

namespace velmora::gif {
namespace {

// The options of one pass between the three fixed leading ones and the input argument.
std::vector<std::string> options(const GifEditParams& p, const FramePlan& plan = {}, std::uint64_t offset = 0,
                                 std::uint16_t lossy = 0, std::optional<std::uint16_t> colors = std::nullopt) {
  // Crops are bounded by this 100x80 screen, so the expected crop values depend on it.
  GifInfo source;
  source.width = 100;
  source.height = 80;
  // The context only points at the source, parameters and plan, so it must not outlive this call.
  const GifPassContext ctx{std::chrono::seconds(30), "-in.gif", "/w", &source, &p, &plan, offset, nullptr, false};
  auto args = render_pass_args(ctx, lossy, colors, "/w/out.gif");
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 3),
            (std::vector<std::string>{"--no-warnings", "--no-comments", "--no-names"}));
  EXPECT_EQ(std::vector<std::string>(args.end() - 2, args.end()), (std::vector<std::string>{"-o", "/w/out.gif"}));
  const auto input = std::find(args.begin(), args.end(), "-in.gif");
  // The function returns a value, so the ASSERT form cannot be used. If the input is missing, the
  // slice below runs to the end of the list.
  EXPECT_NE(input, args.end());
  return {args.begin() + 3, input};
}

using Args = std::vector<std::string>;
// What a pass with no edits still carries: the source's loop count and the default optimisation
// level of 3.
const Args kTail = {"--same-loopcount", "-O3"};

Args with_tail(Args head) {
  head.insert(head.end(), kTail.begin(), kTail.end());
  return head;
}

TEST(RenderPassArgs, Geometry) {
  struct Case {
    const char* what;
    GifEditParams params;
    Args expected;
  };
  auto p = [](auto&& edit) {
    GifEditParams params;
    edit(params);
    return params;
  };
  // Angles go to the nearest quarter turn after full turns are removed: 450 is 90, 46 is 90, 315
  // is 0. A vertical flip equals a horizontal flip and a half turn, and both flips equal a half
  // turn alone. With a flip in front, a quarter turn needs the opposite sense, hence 270. The crop
  // at x 5000 moves to the last column, 99, where only width 1 is left, and its height of 0 is
  // raised to 1. Edits that change nothing add no --unoptimize.
  const Case cases[] = {
      {"nothing", {}, kTail},
      {"450 degrees", p([](auto& e) { e.rotate_deg = 450; }), with_tail({"--unoptimize", "--rotate-90"})},
      {"44 degrees", p([](auto& e) { e.rotate_deg = 44; }), kTail},
      {"46 degrees", p([](auto& e) { e.rotate_deg = 46; }), with_tail({"--unoptimize", "--rotate-90"})},
      {"315 degrees", p([](auto& e) { e.rotate_deg = 315; }), kTail},
      {"vertical flip", p([](auto& e) { e.flip_v = true; }),
       with_tail({"--unoptimize", "--flip-horizontal", "--rotate-180"})},
      {"horizontal flip, quarter turn", p([](auto& e) { e.flip_h = true, e.rotate_deg = 90; }),
       with_tail({"--unoptimize", "--flip-horizontal", "--rotate-270"})},
      {"both flips", p([](auto& e) { e.flip_h = e.flip_v = true; }), with_tail({"--unoptimize", "--rotate-180"})},
      {"whole-screen crop", p([](auto& e) { e.crop = GifCropRect{0, 0, 100, 80}; }), kTail},
      {"oversized crop at 0", p([](auto& e) { e.crop = GifCropRect{0, 0, 500, 900}; }), kTail},
      {"crop far right", p([](auto& e) { e.crop = GifCropRect{5000, 10, 50, 0}; }),
       with_tail({"--unoptimize", "--crop", "99,10+1x1"})},
      {"max edge", p([](auto& e) { e.resize = ResizeMaxEdge{640}; }),
       with_tail({"--unoptimize", "--resize-fit", "640x640", "--resize-method=lanczos3"})},
      {"width 0", p([](auto& e) { e.resize = ResizeWidth{0}; }),
       with_tail({"--unoptimize", "--resize-width", "1", "--resize-method=lanczos3"})},
      {"exact, too large", p([](auto& e) { e.resize = ResizeExact{9000, 20}; }),
       with_tail({"--unoptimize", "--resize", "8192x20", "--resize-method=lanczos3"})},
  };
  for (const auto& c : cases) EXPECT_EQ(options(c.params), c.expected) << c.what;
}

TEST(RenderPassArgs, LoopOptimisationLossyColours) {
  GifEditParams e;
  // Changes the shared parameters and returns the first option, which is the loop option as long
  // as there is no geometry.
  const auto loop = [&](GifLoopMode mode) {
    e.loop_mode = mode;
    return options(e).front();
  };
  EXPECT_EQ(loop(LoopForever{}), "--loopcount=forever");
  EXPECT_EQ(loop(LoopOnce{}), "--no-loopcount");
  EXPECT_EQ(loop(LoopCount{1}), "--no-loopcount");
  // The request counts plays while gifsicle counts repeats after the first, so 3 becomes 2 and 1
  // needs no loop at all.
  EXPECT_EQ(loop(LoopCount{3}), "--loopcount=2");
  // The lambda left the mode at three plays, so it is put back before whole lists are compared.
  e.loop_mode = LoopKeep{};
  e.optimize_level = 0;
  EXPECT_EQ(options(e), (Args{"--same-loopcount", "-O1"}));
  e.optimize_level = 7;
  // Values outside the range are bounded: level 7 to 3, lossy 250 to 200, and colours to 2 through
  // 256. A lossy level of 0 adds no option.
  EXPECT_EQ(options(e, {}, 0, 250, 1), (Args{"--same-loopcount", "-O3", "--lossy=200", "--colors", "2", "--color-method=diversity"}));
  EXPECT_EQ(options(e, {}, 0, 0, 300), (Args{"--same-loopcount", "-O3", "--colors", "256", "--color-method=diversity"}));
}

TEST(RenderPassArgs, FrameSelectionFollowsThePlan) {
  GifInfo source;
  source.width = source.height = 10;
  const GifEditParams e;
  const FramePlan untouched{{{0, 5}, {1, 5}}, 0, false};
  // The third value is the retimed flag. It decides whether frames are selected even when the
  // frames themselves would all be kept.
  const FramePlan retimed{{{0, 5}, {1, 5}, {2, 5}, {3, 7}}, 0, true};
  const auto run = [&](const FramePlan& plan, std::uint64_t offset) {
    // The last value, true here and false in the options helper, is what adds --threads=1.
    const GifPassContext ctx{std::chrono::seconds(30), "./-a.gif", "/w", &source, &e, &plan, offset, nullptr, true};
    return render_pass_args(ctx, 0, std::nullopt, "/w/o.gif");
  };
  EXPECT_EQ(run(untouched, 0), (Args{"--no-warnings", "--no-comments", "--no-names", "--threads=1", "--same-loopcount",
                                     "-O3", "./-a.gif", "-o", "/w/o.gif"}));
  EXPECT_EQ(run(retimed, 0), (Args{"--no-warnings", "--no-comments", "--no-names", "--threads=1", "--unoptimize",
                                   "--same-loopcount", "-O3", "./-a.gif", "-d", "5", "#0-2", "-d", "7", "#3", "-o",
                                   "/w/o.gif"}));
  // A merged source: frame 0 is the anchor, so every index moves up by one.
  EXPECT_EQ(run(untouched, 1), (Args{"--no-warnings", "--no-comments", "--no-names", "--threads=1", "--unoptimize",
                                     "--same-loopcount", "-O3", "./-a.gif", "-d", "5", "#1-2", "-o", "/w/o.gif"}));
}

}  // namespace
}  // namespace velmora::gif
