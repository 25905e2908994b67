/*
 * Runs run_gif_pipeline and merge_gif_inputs from input files to finished output, and checks
 * timing, sizes, effective levels, error texts and that the work directory ends up empty. The
 * first tests expect real gifsicle output. Later ones install a shell script through
 * fake_gifsicle, which makes output size, call count or failure predictable. TargetSearch builds
 * on the GifPipeline fixture with a script that logs each lossy level, so the search for a target
 * size can be followed pass by pass.
 */
#include "gif/pipeline.h"

#include <gtest/gtest.h>

#include <fstream>

#include "gif/gif_files.h"
#include "gif/merge.h"

namespace velmora::gif {
namespace {

namespace fs = std::filesystem;
using test::GifScratch;
constexpr std::chrono::seconds kLimit{30};

std::vector<std::uint16_t> delays_of(const GifPipelineOutput& out) { return out.output.frameDelaysCs; }

// trim_end is the index of the last frame kept, so 3 frames give 2. The count must be at least 1,
// as 0 would wrap around. Left at its default of 0, trim_end would keep just the first frame.
GifEditParams whole(std::size_t frames) {
  GifEditParams p;
  p.trim_end = frames - 1;
  return p;
}

class GifPipeline : public ::testing::Test {
 protected:
  GifScratch scratch{"velmora-gif-pipeline"};
  // Uses scratch.dir, so it must stay declared after scratch. The directory is only named here,
  // not created.
  fs::path work = scratch.dir / "work";
};

TEST_F(GifPipeline, RealGifsicleOutputIsReadBack) {
  const auto input = scratch.write("a.gif", GifScratch::animation(4, 4, {10, 20, 30}));
  struct Case {
    const char* what;
    GifPlaybackOrder order;
    double speed;
    std::vector<std::uint16_t> delays;
  } cases[] = {
      {"untouched", GifPlaybackOrder::Forward, 1, {10, 20, 30}},
      {"reversed", GifPlaybackOrder::Reverse, 1, {30, 20, 10}},
      {"ping-pong", GifPlaybackOrder::PingPong, 1, {10, 20, 30, 20}},
      {"twice as fast", GifPlaybackOrder::Forward, 2, {5, 10, 15}},
  };
  for (const auto& c : cases) {
    auto p = whole(3);
    p.playback_order = c.order;
    p.speed = c.speed;
    const auto out = as_result(run_gif_pipeline({input.string()}, work, p, false, nullptr, kLimit));
    ASSERT_TRUE(out) << c.what << ": " << out.error();
    EXPECT_EQ(delays_of(*out), c.delays) << c.what;
    // The source facts describe the input, so they stay at 3 frames even where ping-pong writes 4.
    EXPECT_EQ(out->source.frameCount, 3u);
    EXPECT_EQ(out->output.width, 4u);
    EXPECT_TRUE(GifScratch::entries(work).empty()) << c.what;
  }
}

TEST_F(GifPipeline, ClipsOfTwoSizesMergeOntoTheFirstCanvas) {
  const auto a = scratch.write("a.gif", GifScratch::animation(8, 8, {10, 10}));
  const auto b = scratch.write("b.gif", GifScratch::animation(4, 2, {20, 20, 20}));  // 8x4 at 0,2
  auto p = whole(5);
  p.trim_end = 99;  // bounded to the merged frames
  const auto out = as_result(run_gif_pipeline({a.string(), b.string()}, work, p, false, nullptr, kLimit));
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(out->source.frameCount, 5u);
  // Scaled to 8x4 and centred, the second clip leaves two rows empty above and two below.
  EXPECT_TRUE(out->source.hasTransparency);  // the second clip does not fill the canvas
  EXPECT_EQ(out->source.sizeBytes, fs::file_size(a) + fs::file_size(b));
  EXPECT_EQ(out->output.width, 8u);
  EXPECT_EQ(out->output.height, 8u);
  // Merging puts an extra frame in front internally; the five delays show that it does not reach
  // the output.
  EXPECT_EQ(delays_of(*out), (std::vector<std::uint16_t>{10, 10, 20, 20, 20}));  // no anchor frame
  EXPECT_TRUE(GifScratch::entries(work).empty());
}

TEST(ClipFit, FitsIntoTheCanvas) {
  struct Case {
    std::uint32_t W, H, w, h;
    // The scale is the smaller of W/w and H/h, and the rest is split evenly. A 200x100 clip is
    // halved to 100x50 at y 25, and a 50x50 clip is enlarged. For 3x1000 on 1000x10 the width
    // would be 0.03, so it is raised to 1, and x is 999 / 2 = 499.
    ClipFit fit;
  } cases[] = {
      {100, 100, 100, 100, {100, 100, 0, 0}}, {100, 100, 200, 100, {100, 50, 0, 25}},
      {100, 100, 100, 50, {100, 50, 0, 25}},  {100, 100, 50, 50, {100, 100, 0, 0}},
      {1000, 10, 3, 1000, {1, 10, 499, 0}},
  };
  for (const auto& c : cases) {
    const auto fit = fit_clip(c.W, c.H, c.w, c.h);
    EXPECT_EQ(std::tie(fit.width, fit.height, fit.x, fit.y), std::tie(c.fit.width, c.fit.height, c.fit.x, c.fit.y))
        << c.w << "x" << c.h << " on " << c.W << "x" << c.H;
  }
}

TEST_F(GifPipeline, MergeRefusesTooManyFramesBeforeMakingAClip) {
  const auto big = scratch.write("big.gif", GifScratch::animation(2, 2, std::vector<std::uint16_t>(2000, 5)));
  const auto one = scratch.write("one.gif", GifScratch::animation(2, 2, {5}));
  // The script keeps the previous argument in prev, so the argument after -o is the output path.
  // Each call copies the 2000-frame file there and adds a line to the log.
  scratch.fake_gifsicle("for a; do [ \"$prev\" = -o ] && cp '" + big.string() + "' \"$a\"; prev=$a; done\necho run >> '" +
                        (scratch.dir / "runs").string() + "'");
  // The merge is called directly here, so the test creates the work directory itself.
  fs::create_directories(work);
  const auto merged = as_result(merge_gif_inputs({big.string(), big.string(), one.string()}, work, nullptr, kLimit));
  ASSERT_FALSE(merged);
  // Two clips reach exactly 4000 frames, which is allowed; the single frame of the third input
  // makes 4001.
  EXPECT_EQ(merged.error(), "merged GIF exceeds maximum frame limit (4000 frames)");
  std::ifstream runs(scratch.dir / "runs");
  int count = 0;
  for (std::string line; std::getline(runs, line);) ++count;
  EXPECT_EQ(count, 2);  // the two clips, nothing for the third input
  EXPECT_TRUE(GifScratch::entries(work).empty());
}

// A stand-in whose output grows as the lossy level falls, recording each level it was given.
class TargetSearch : public GifPipeline {
 protected:
  void SetUp() override {
    base = GifScratch::animation(2, 2, {10});
    input = scratch.write("in.gif", base);
    // Writes the input GIF followed by (200 - lossy) * 100 zero bytes, which leave it readable as
    // a GIF. Without a --lossy option the logged level is 0.
    scratch.fake_gifsicle("lossy=0\nfor a; do case $a in --lossy=*) lossy=${a#--lossy=};; esac\n"
                          "[ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                          "echo $lossy >> '" + (scratch.dir / "levels").string() + "'\n"
                          "cp '" + input.string() + "' \"$out\"\n"
                          "head -c $(( (200 - lossy) * 100 )) /dev/zero >> \"$out\"");
  }
  // Returns the levels in the order of the runs, one per gifsicle call, or an empty list if the
  // script never ran.
  std::vector<int> levels() const {
    std::vector<int> out;
    std::ifstream in(scratch.dir / "levels");
    for (int v; in >> v;) out.push_back(v);
    return out;
  }
  // Repeats the size formula of the script above, so the two must change together. The level must
  // not exceed 200.
  std::size_t size_at(int lossy) const { return base.size() + static_cast<std::size_t>(200 - lossy) * 100; }
  std::vector<std::uint8_t> base;
  fs::path input;
};

TEST_F(TargetSearch, BisectsToTheHighestQualityThatFits) {
  auto p = whole(1);
  p.target_bytes = size_at(20);  // quality 92 (lossy 20) fits, 93 (lossy 18) does not
  const auto out = as_result(run_gif_pipeline({input.string()}, work, p, false, nullptr, kLimit));
  ASSERT_TRUE(out) << out.error();
  // The target is the base size plus 18000. The passes add 14000 (fits), 17500 (fits), 18700 (too
  // big), 18000 (fits exactly) and 18200 (too big). The search ends after five passes, with
  // quality 94 untried, and answers the best one that fitted.
  EXPECT_EQ(levels(), (std::vector<int>{60, 25, 13, 20, 18}));  // qualities 80, 90, 95, 92, 93
  EXPECT_EQ(out->effective_lossy, 20);
  EXPECT_FALSE(out->effective_colors);
  EXPECT_EQ(out->bytes.size(), size_at(20));
  EXPECT_TRUE(out->warnings.empty());
}

TEST_F(TargetSearch, UnreachableTargetAnswersTheSmallestWithAWarning) {
  auto p = whole(1);
  p.target_bytes = 1;
  const auto out = as_result(run_gif_pipeline({input.string()}, work, p, false, nullptr, kLimit));
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(levels().size(), 5u);  // qualities 80, 44, 26, 17, 13
  // Every pass is too big, so the search halves downwards from 80 and stops after its fifth pass.
  // Quality 13 is the lowest tried, so its lossy level is the highest and its file the smallest.
  EXPECT_EQ(out->effective_lossy, quality_to_gifsicle_params(13).lossy);
  EXPECT_EQ(out->warnings, (std::vector<std::string>{kTargetMissedWarning}));
}

TEST_F(TargetSearch, NoTargetIsOnePassWithTheRequestsOwnLevels) {
  auto p = whole(1);
  // A target of 0 counts as no target. The request's own levels are then used, bounded to at most
  // 200 for lossy and at least 2 for colours.
  p.target_bytes = 0;
  p.lossy = 500;
  p.colors = 1;
  const auto out = as_result(run_gif_pipeline({input.string()}, work, p, false, nullptr, kLimit));
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(levels(), (std::vector<int>{200}));
  EXPECT_EQ(out->effective_lossy, 200);
  EXPECT_EQ(out->effective_colors, 2);
}

TEST_F(GifPipeline, InputAndOutputErrors) {
  const auto input = scratch.write("in.gif", GifScratch::animation(2, 2, {10}));
  EXPECT_EQ(as_result(run_gif_pipeline({}, work, {}, false, nullptr, kLimit)).error(), "no input GIF provided");
  const auto missing = (scratch.dir / "missing.gif").string();
  EXPECT_EQ(as_result(run_gif_pipeline({missing}, work, {}, false, nullptr, kLimit)).error(),
            "cannot read " + missing + ": No such file or directory");
  // With two inputs the missing file is noticed while merging and reported as empty; with one
  // input the final read of the output fails instead.
  scratch.fake_gifsicle("exit 0");  // claims success, writes nothing
  EXPECT_EQ(as_result(run_gif_pipeline({input.string(), input.string()}, work, {}, false, nullptr, kLimit)).error(),
            "gifsicle produced an empty file");
  EXPECT_NE(as_result(run_gif_pipeline({input.string()}, work, {}, false, nullptr, kLimit))
                .error()
                .find("failed to read gifsicle output"),
            std::string::npos);
  scratch.fake_gifsicle("for a; do [ \"$prev\" = -o ] && : > \"$a\"; prev=$a; done");
  EXPECT_EQ(as_result(run_gif_pipeline({input.string()}, work, {}, false, nullptr, kLimit)).error(),
            "gifsicle produced an empty file");
  // Five bytes with the newline, so the output is not empty but is shorter than the smallest GIF
  // the parser takes.
  scratch.fake_gifsicle("for a; do [ \"$prev\" = -o ] && echo junk > \"$a\"; prev=$a; done");
  EXPECT_EQ(as_result(run_gif_pipeline({input.string()}, work, {}, false, nullptr, kLimit)).error(),
            "invalid GIF: file is too short");
  // One check covers all the failures above: none of them may leave a temporary file behind.
  EXPECT_TRUE(GifScratch::entries(work).empty());
}

}  // namespace
}  // namespace velmora::gif
