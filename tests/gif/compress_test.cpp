/*
 * Checks that a bad header or a cancel flag already set stops a compression before gifsicle
 * starts, and that a failing gifsicle is reported as an error.
 */
#include "gif/compress.h"

#include <gtest/gtest.h>

#include "gif/gif_files.h"

namespace velmora::gif {
namespace {

namespace fs = std::filesystem;

TEST(GifCompress, RefusesBeforeGifsicleAndStopsOnItsFlag) {
  test::GifScratch scratch("velmora-gif-compress");
  const auto runs = scratch.dir / "runs";
  // Each start appends a line to `runs`, so the file's absence proves that the script never ran.
  scratch.fake_gifsicle("echo run >> '" + runs.string() + "'; exit 1");
  const auto png = scratch.write("still.gif", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0, 0, 0, 0});
  const auto refused = compress_gif(png.string(), 80, std::nullopt, nullptr);
  ASSERT_FALSE(refused);
  EXPECT_EQ(stop_text(refused.error()), "invalid GIF header (expected GIF87a or GIF89a)");

  const auto gif = scratch.write("clip.gif", test::GifScratch::animation(2, 2, {10, 10}));
  const auto flag = make_cancel_flag();
  flag->store(true);
  const auto cancelled = compress_gif(gif.string(), 80, std::nullopt, flag);
  ASSERT_FALSE(cancelled);
  EXPECT_TRUE(was_cancelled(cancelled.error()));
  EXPECT_FALSE(fs::exists(runs));  // neither call started gifsicle

  // With a fresh flag the script does run; it exits 1 and writes no error output, which gives the
  // general text.
  const auto failed = compress_gif(gif.string(), 0, std::nullopt, make_cancel_flag());
  ASSERT_FALSE(failed);
  EXPECT_EQ(stop_text(failed.error()), "gifsicle exited with an error");
}

}  // namespace
}  // namespace velmora::gif
