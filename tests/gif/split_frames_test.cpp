/*
 * Each test writes an animated GIF into a scratch folder, splits it with split_gif_frames and
 * inspects the numbered files that land in the output folder. The fixture keeps three places
 * apart: the input, the work folder for intermediate files and the output folder. Success and
 * failure alike must leave the work folder empty. Naming is checked separately first, because
 * later tests use frame_file_name to find their files.
 */
#include "gif/split_frames.h"

#include <gtest/gtest.h>

#include "gif/gif_files.h"
#include "gif/parse.h"
#include "imaging/decode.h"

namespace velmora::gif {
namespace {

namespace fs = std::filesystem;
using test::GifScratch;

TEST(FrameNames, PrefixAndIndexWidth) {
  EXPECT_EQ(clean_frame_prefix("  a/b:c  "), "abc");
  EXPECT_EQ(clean_frame_prefix("   "), "frame");
  EXPECT_EQ(clean_frame_prefix("\"*/:<>?\\|"), "frame");
  EXPECT_EQ(clean_frame_prefix("clip.v2"), "clip.v2");
  // The explicit length matters: without it the string would end at the NUL and hold just "a", so
  // the removal of the NUL would go untested.
  EXPECT_EQ(clean_frame_prefix(std::string("a\0b", 3)), "ab");
  // The index is padded to three digits at least, and to more when the frame count needs them:
  // frame 7 of 1500 becomes 0007.
  EXPECT_EQ(frame_file_name("clip", 1, 12, GifSplitFormat::Png), "clip_001.png");
  EXPECT_EQ(frame_file_name("clip", 12, 12, GifSplitFormat::Jpg), "clip_012.jpg");
  EXPECT_EQ(frame_file_name("f", 7, 1500, GifSplitFormat::Webp), "f_0007.webp");
}

class GifSplit : public ::testing::Test {
 protected:
  // Must stay above work and out, which are initialised from scratch.dir in declaration order.
  GifScratch scratch{"velmora-gif-split"};
  fs::path work = scratch.dir / "work";
  fs::path out = scratch.dir / "frames";
  GifManager manager;

  // The trim end is the index of the last frame kept, so 12 frames give 11. Pass at least 1, since
  // 0 would wrap around to a huge index.
  GifSplitFramesRequest request(const fs::path& input, std::size_t frames, GifSplitFormat format) {
    GifSplitFramesRequest r;
    r.input = input.string();
    r.output_dir = out.string();
    r.prefix = "clip";
    r.format = format;
    r.params.trim_end = frames - 1;
    return r;
  }
};

TEST_F(GifSplit, NumberedFramesAndASecondSetBesideThem) {
  const auto input = scratch.write("in.gif", GifScratch::animation(4, 4, std::vector<std::uint16_t>(12, 10)));
  const auto first = as_result(split_gif_frames(request(input, 12, GifSplitFormat::Png), work, manager));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->frame_count, 12u);
  EXPECT_EQ(first->first_file, (out / "clip_001.png").string());
  EXPECT_TRUE(fs::exists(out / "clip_012.png"));
  const auto decoded = imaging::decode_image_bytes(*read_gif_bytes((out / "clip_001.png").string()), false);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->rgba.width, 4u);

  // The JPEG set shares no file name with the PNG set and keeps plain names. The third run would
  // collide with clip_001.png, so its set gets the suffix -2 instead of overwriting.
  const auto again = as_result(split_gif_frames(request(input, 12, GifSplitFormat::Jpg), work, manager));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->first_file, (out / "clip_001.jpg").string());
  const auto third = as_result(split_gif_frames(request(input, 12, GifSplitFormat::Png), work, manager));
  ASSERT_TRUE(third) << third.error();
  EXPECT_EQ(third->first_file, (out / "clip_001-2.png").string());
  EXPECT_TRUE(GifScratch::entries(work).empty());
}

// gifsicle names the 1001st exploded frame "frame.1000", which sorts before "frame.101" as text.
TEST_F(GifSplit, FramesPastAThousandKeepTheirOrder) {
  std::vector<std::uint16_t> delays;
  // Each delay is the frame's index plus 2, so a delay identifies the frame it came from.
  for (std::uint16_t i = 0; i < 1002; ++i) delays.push_back(static_cast<std::uint16_t>(i + 2));
  const auto input = scratch.write("long.gif", GifScratch::animation(2, 2, delays));
  const auto split = as_result(split_gif_frames(request(input, delays.size(), GifSplitFormat::Gif), work, manager));
  ASSERT_TRUE(split) << split.error();
  EXPECT_EQ(split->frame_count, 1002u);
  // In text order the last place would go to frame.999, with delay 1001, while the true 1002nd
  // frame has delay 1003.
  for (std::size_t position : {1u, 101u, 1001u, 1002u}) {
    const auto frame = parse_gif(*read_gif_bytes((out / frame_file_name("clip", position, 1002, GifSplitFormat::Gif)).string()));
    ASSERT_TRUE(frame) << frame.error();
    EXPECT_EQ(frame->frameDelaysCs.at(0), delays[position - 1]) << position;
  }
}

// The fake tool takes the argument after -o as its output path. Without --explode it copies the
// valid input, so the editing step succeeds and the failure can come only from reading the junk
// frame. The error counts frames from 1 although the file ends in .000.
TEST_F(GifSplit, AnExplodedFrameThatIsNoGifIsNotWritten) {
  const auto input = scratch.write("in.gif", GifScratch::animation(2, 2, {10, 10}));
  // Edits by copying; explodes into one file of junk.
  scratch.fake_gifsicle("for a; do [ \"$prev\" = -o ] && out=$a; [ \"$a\" = --explode ] && explode=1; prev=$a; done\n"
                        "if [ -n \"$explode\" ]; then echo junk > \"$out.000\"; else cp '" + input.string() +
                        "' \"$out\"; fi");
  const auto split = as_result(split_gif_frames(request(input, 2, GifSplitFormat::Gif), work, manager));
  ASSERT_FALSE(split);
  EXPECT_EQ(split.error(), "cannot decode exploded frame #1: invalid GIF: file is too short");
  EXPECT_TRUE(GifScratch::entries(out).empty());
  EXPECT_TRUE(GifScratch::entries(work).empty());
}

TEST_F(GifSplit, OutputFolderThroughAFileFailsAfterGifsicleAndCleansUp) {
  const auto input = scratch.write("in.gif", GifScratch::animation(2, 2, {10, 10}));
  const auto blocker = scratch.write("file", {1});
  auto r = request(input, 2, GifSplitFormat::Png);
  // A regular file cannot have a folder beneath it, so creation fails whatever the user's
  // permissions.
  r.output_dir = (blocker / "sub").string();
  const auto split = as_result(split_gif_frames(r, work, manager));
  ASSERT_FALSE(split);
  // Searching backwards from position 0 makes this a prefix test, leaving the system's own error
  // text after the colon free to vary.
  EXPECT_EQ(split.error().rfind("cannot create output folder " + r.output_dir + ": ", 0), 0u) << split.error();
  EXPECT_TRUE(GifScratch::entries(work).empty());
}

}  // namespace
}  // namespace velmora::gif
