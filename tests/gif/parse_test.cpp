/*
 * Builds small GIFs byte by byte with GifBytes and checks what parse_gif answers: the exact error
 * text for refused input, or the frame, loop, colour and timing facts for accepted input. Most
 * tests work on byte vectors in memory, and error_of folds a result into one string so that
 * success and failure compare alike. The ProbeGif fixture writes real files into a temporary
 * directory and checks probe_gif_file, which adds the file facts and the file-system errors.
 */
#include "gif/parse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gif/gif_bytes.h"

namespace velmora::gif {
namespace {

using test::GifBytes;

// Gives "ok" for a successful parse and the error text otherwise, so a limit test can state both
// sides of a boundary with the same EXPECT_EQ.
std::string error_of(const std::vector<std::uint8_t>& bytes) {
  auto parsed = parse_gif(bytes);
  return parsed ? std::string("ok") : parsed.error();
}

TEST(ParseGif, RefusesWithTheExactText) {
  // A file needs at least 14 bytes. The builder's default start is 13 bytes long, as the offset in
  // the stray byte case shows, and is refused as too short; one trailer byte more gets past that
  // check and fails for having no frames.
  auto thirteen = GifBytes().bytes;
  thirteen.resize(13);
  auto global_cut = GifBytes(1, 1, 7).bytes;  // 256 entries need 768 bytes after the header
  // Keeps 100 of the 768 table bytes. The 113 bytes pass the minimum length check, so the error
  // must come from reading the table.
  global_cut.resize(13 + 100);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string error;
  } cases[] = {
      {"13 bytes", thirteen, "invalid GIF: file is too short"},
      {"6-byte signature only", std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a'}, "invalid GIF: file is too short"},
      {"other signature", GifBytes(1, 1, -1, "GIF90a").trailer().bytes, "invalid GIF header (expected GIF87a or GIF89a)"},
      {"only a trailer", GifBytes().trailer().bytes, "GIF contains no image frames"},
      {"zero side", GifBytes(0, 5).trailer().bytes, "invalid GIF dimensions (0x5)"},
      {"side 8193", GifBytes(8193, 10).trailer().bytes, "GIF dimensions 8193x10 exceed the 8192px safety limit"},
      {"65535 square", GifBytes(65535, 65535).trailer().bytes,
       "GIF dimensions 65535x65535 exceed the 8192px safety limit"},
      {"area 4001x4000", GifBytes(4001, 4000).trailer().bytes,
       "GIF frame pixel count (4001x4000) exceeds the 16 MP safety limit"},
      {"global table cut", global_cut, "truncated GIF global color table"},
      {"stray byte first", GifBytes().raw({0x99}).image().bytes, "unexpected GIF block introducer 0x99 at offset 13"},
      {"gce without size", GifBytes().raw({0x21, 0xF9}).bytes, "truncated GIF graphic control extension"},
      {"gce block cut", GifBytes().raw({0x21, 0xF9, 4, 0}).bytes, "truncated GIF graphic control block"},
      {"app without size", GifBytes().raw({0x21, 0xFF}).bytes, "truncated GIF application extension"},
      {"app header cut", GifBytes().raw({0x21, 0xFF, 11, 'N'}).bytes, "truncated GIF application header"},
      {"app sub-block cut", GifBytes().raw({0x21, 0xFF, 0, 5, 1}).bytes, "truncated GIF application sub-block"},
      {"descriptor cut", GifBytes().raw({0x2C, 0, 0}).bytes, "truncated GIF image descriptor"},
      {"local table cut", GifBytes().raw({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x81, 0}).bytes,
       "truncated GIF local color table"},
      {"no image data", GifBytes().raw({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0}).bytes, "truncated GIF image data"},
      {"data sub-block cut", GifBytes().raw({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 9, 1}).bytes,
       "truncated GIF data sub-block"},
      {"image without terminator", GifBytes().raw({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 1, 7}).bytes,
       "unexpected EOF while reading GIF sub-blocks"},
      {"comment without terminator", GifBytes().image().raw({0x21, 0xFE, 1, 'x'}).bytes,
       "unexpected EOF while reading GIF sub-blocks"},
  };
  // One loop runs every row, so the label is what tells which input failed.
  for (const auto& c : cases) EXPECT_EQ(error_of(c.bytes), c.error) << c.what;
}

// Pairs with the refused sizes above: side 8192 passes and 8193 does not, 4000x4000 is exactly
// 16,000,000 pixels and passes, 4001x4000 is 16,004,000 and does not. The 8192 case is only 10
// high, which keeps its area far below the pixel limit and leaves the side as the only thing
// tested.
TEST(ParseGif, ScreenLimitsAreInclusive) {
  EXPECT_EQ(error_of(GifBytes(8192, 10).image().trailer().bytes), "ok");
  EXPECT_EQ(error_of(GifBytes(4000, 4000).image().trailer().bytes), "ok");
}

TEST(ParseGif, DelaysDurationAndRate) {
  // A stored delay of 0 counts as 10 hundredths of a second. Three such frames last 30 hundredths,
  // which is 300 ms and 10 frames per second.
  auto zeros = parse_gif(GifBytes().gce(0).image().gce(0).image().gce(0).image().trailer().bytes);
  ASSERT_TRUE(zeros) << zeros.error();
  EXPECT_EQ(zeros->frameDelaysCs, (std::vector<std::uint16_t>{10, 10, 10}));
  EXPECT_EQ(zeros->frameCount, 3u);
  EXPECT_EQ(zeros->totalDurationMs, 300u);
  EXPECT_DOUBLE_EQ(zeros->avgFps, 10);

  auto seven = parse_gif(GifBytes().gce(7).image().trailer().bytes);
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->totalDurationMs, 70u);
  // One frame in 0.07 s is 14.2857 frames per second; the parser rounds the rate to two decimals.
  EXPECT_DOUBLE_EQ(seven->avgFps, 14.29);
}

TEST(ParseGif, GraphicControlAppliesToTheNextImageOnly) {
  // A block of 3 bytes or fewer carries no delay; of two full ones the later counts; nothing carries over.
  auto info = parse_gif(GifBytes()
                            .gce(50, true, 3)
                            .image()
                            .gce(20, true)
                            .gce(30)
                            .image()
                            .image()
                            .gce(40, true)
                            .image()
                            .trailer()
                            .bytes);
  ASSERT_TRUE(info) << info.error();
  // Image by image: the 3-byte block is ignored, so the default 10 applies; of 20 and 30 the later
  // one wins; the third image has no block and falls back to 10 instead of keeping 30; the fourth
  // takes its own 40.
  EXPECT_EQ(info->frameDelaysCs, (std::vector<std::uint16_t>{10, 30, 10, 40}));
  EXPECT_TRUE(info->hasTransparency);

  // The GIF above also has full blocks with the transparency flag, so it cannot show whether the
  // short block's flag counts. Here the short block stands alone, and its flag must be ignored
  // like its delay.
  auto short_only = parse_gif(GifBytes().gce(50, true, 3).image().trailer().bytes);
  ASSERT_TRUE(short_only);
  EXPECT_FALSE(short_only->hasTransparency);
}

TEST(ParseGif, LoopCountAndColourCount) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // An absent value means that no loop extension was recognised, which differs from a stored 0.
    // An extension with an unknown application id leaves it absent, and one placed after an image
    // still counts.
    std::optional<std::uint16_t> loop;
    // A table with size field n holds 2^(n+1) colours: field 1 gives 4, 3 gives 16, 7 gives 256.
    // The largest table counts, not the sum, and 2 is the answer when there is no table.
    std::uint16_t colours;
  } cases[] = {
      {"no loop, no tables", GifBytes().image().trailer().bytes, std::nullopt, 2},
      {"loop 0", GifBytes().loop(0).image().trailer().bytes, 0, 2},
      {"later loop wins", GifBytes().loop(3).image().loop(5, "ANIMEXTS1.0").trailer().bytes, 5, 2},
      {"other app id", GifBytes().loop(3, "XMP DataXMP").image().trailer().bytes, std::nullopt, 2},
      {"global 4, local 256", GifBytes(1, 1, 1).image(7).trailer().bytes, std::nullopt, 256},
      {"global 16", GifBytes(1, 1, 3).image().trailer().bytes, std::nullopt, 16},
  };
  for (const auto& c : cases) {
    auto info = parse_gif(c.bytes);
    ASSERT_TRUE(info) << c.what << ": " << info.error();
    EXPECT_EQ(info->loopCount, c.loop) << c.what;
    EXPECT_EQ(info->colorCount, c.colours) << c.what;
  }
}

TEST(ParseGif, EndsWithoutTrailerOrAtJunkAfterFrames) {
  const auto no_trailer = GifBytes().image().image().bytes;
  auto info = parse_gif(no_trailer);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->frameCount, 2u);
  // The size is that of the whole input, not of the part up to the last block.
  EXPECT_EQ(info->sizeBytes, no_trailer.size());

  // The same byte 0x99 is an error when it comes before any image, but after a frame it just ends
  // the parse.
  EXPECT_EQ(parse_gif(GifBytes().image().raw({0x99, 0x01}).bytes)->frameCount, 1u);
  // An application extension that runs to the end keeps the frames found before it.
  EXPECT_EQ(parse_gif(GifBytes().image().raw({0x21, 0xFF, 11}).raw(std::vector<std::uint8_t>(11, 'a')).raw({2, 1, 1})
                          .bytes)
                ->frameCount,
            1u);
}

TEST(ParseGif, FrameLimit) {
  GifBytes at_limit;
  // No trailer is written, so the same builder can take one more image and step from 2000 to 2001
  // frames.
  for (int i = 0; i < 2000; ++i) at_limit.image();
  EXPECT_EQ(error_of(at_limit.bytes), "ok");
  at_limit.image();
  EXPECT_EQ(error_of(at_limit.bytes), "GIF exceeds the 2000-frame safety limit");
}

TEST(ParseGif, FileSizeLimit) {
  std::vector<std::uint8_t> big = GifBytes().image().trailer().bytes;
  big.resize(kMaxGifFileBytes);  // trailing zero bytes after the trailer are never read
  EXPECT_EQ(error_of(big), "ok");
  // The limit is 200 * 1024 * 1024 = 209715200 bytes and is inclusive; this byte is the first one
  // over.
  big.push_back(0);
  EXPECT_EQ(error_of(big), "GIF file size (209715201 bytes) exceeds the 200 MB safety limit");
}

// Gives each test a directory that exists only while it runs. The process id in its name keeps
// test processes running at the same time apart; tests within one process share the name and rely
// on TearDown having emptied it.
class ProbeGif : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("velmora-gif-probe-" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = dir / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller gets the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
};

TEST_F(ProbeGif, AnswersTheFileFactsInOrder) {
  const auto path = write("clip.gif", GifBytes(320, 240).gce(5).image().loop(0).trailer().bytes);
  auto probe = probe_gif_file(path.string());
  ASSERT_TRUE(probe) << probe.error();
  // Comparing the whole text fixes key order and number format too: one frame of 50 ms gives 20.0,
  // with its decimal point. The path is pasted in unescaped, so it must hold no character that
  // JSON would escape.
  EXPECT_EQ(json::write(*probe).dump(),
            R"({"path":")" + path.string() +
                R"(","name":"clip.gif","sizeBytes":56,"width":320,"height":240,"frameCount":1,"frameDelaysCs":[5],)"
                R"("totalDurationMs":50,"avgFps":20.0,"loopCount":0,"hasTransparency":false,"colorCount":2})");
}

TEST_F(ProbeGif, RefusesBeforeReading) {
  EXPECT_EQ(probe_gif_file((dir / "missing.gif").string()).error(),
            "cannot stat " + (dir / "missing.gif").string() + ": No such file or directory");
  // A sparse file over the limit is refused by its size alone.
  const auto huge = dir / "huge.gif";
  // The file must exist before resize_file can extend it. Its single byte is no GIF signature, so
  // a check of the contents would give another error than the size.
  std::ofstream(huge).put('G');
  std::filesystem::resize_file(huge, kMaxGifFileBytes + 1);
  EXPECT_EQ(probe_gif_file(huge.string()).error(), "GIF file size (209715201 bytes) exceeds the 200 MB safety limit");
  // A directory passes the stat step and fails only on reading, hence "cannot read" and not
  // "cannot stat".
  EXPECT_EQ(probe_gif_file(dir.string()).error(), "cannot read " + dir.string() + ": Is a directory");
}

}  // namespace
}  // namespace velmora::gif
