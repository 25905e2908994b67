// Output names from the template and save mode, and the encoding of the final frame.
#include <gtest/gtest.h>

#include "imaging/decode.h"
#include "pipeline/frame.h"

namespace velmora::pipeline {
namespace {

// Checks how an output file is named and how the final picture is encoded, with the settings given
// as JSON text. The naming test passes an input path, an index and settings to resolve_output_path
// and compares one string, path or error. The encoding tests build small frames in memory, run
// them through encode_frame_output and look at the format, quality and warnings that come back.
// config dereferences both of its results unchecked, so the text must hold valid settings.
PipelineOutputConfig config(std::string_view text) { return *json::read<PipelineOutputConfig>(*json::parse(text)); }

// A failure becomes text behind "error: ", so one string comparison covers both outcomes. The
// time, 1741305600, is 20154 whole days after the epoch: midnight UTC at the start of 2025-03-07,
// where a local time west of UTC would give the 6th.
std::string name_for(const std::string& input, std::size_t index, std::string_view output_json,
                     imaging::OutputFormat format = imaging::OutputFormat::Jpeg) {
  auto path = resolve_output_path(input, index, 640, 480, format, config(output_json), 1741305600);
  return path ? path->string() : "error: " + path.error();
}

TEST(PipelineOutput, TemplatesAndFolders) {
  struct Case {
    std::string input;
    std::size_t index;
    std::string output;
    std::string want;
  };
  // Index 0 prints as 001 because counting starts at 1 unless indexStart says otherwise, and a pad
  // of 9 is cut to six digits. An unknown placeholder such as {x} stays as written. Separators
  // turn into underscores and leading dots go, so "../x" ends as _x in the same folder; a name
  // with nothing left falls back to cat_out. A template that would give the input's own path gets
  // "-out" added.
  const Case cases[] = {
      {"/p/cat.jpg", 0, R"({"nameTemplate": "{name}_{index}", "indexPad": 3})", "/p/cat_001.jpg"},
      {"/p/cat.jpg", 0, R"({"nameTemplate": "{name}_{index}", "indexPad": 3, "indexStart": 0})", "/p/cat_000.jpg"},
      {"/p/cat.jpg", 4, R"({"nameTemplate": "{index}", "indexPad": 0})", "/p/5.jpg"},
      {"/p/cat.jpg", 4, R"({"nameTemplate": "{index}", "indexPad": 9})", "/p/000005.jpg"},
      {"/p/cat.jpg", 0, R"({"nameTemplate": "{dims}-{width}x{height}-{date}-{x}"})",
       "/p/640x480-640x480-2025-03-07-{x}.jpg"},
      {"/p/cat.jpg", 0, R"({"nameTemplate": "../x"})", "/p/_x.jpg"},
      {"/p/cat.jpg", 0, R"({"nameTemplate": ":"})", "/p/_.jpg"},
      {"/p/cat.jpg", 0, R"({"nameTemplate": "..."})", "/p/cat_out.jpg"},
      {"/p/cat.jpg", 0, R"({"nameTemplate": "   "})", "/p/cat_out.jpg"},
      {"/p/cat.jpg", 0, R"({"nameTemplate": "{name}"})", "/p/cat-out.jpg"},
      {"cat.jpg", 0, "{}", "./cat_out.jpg"},
      {"/p/cat.jpg", 0, R"({"saveMode": "subfolder", "subfolderName": "  "})", "/p/velmora-output/cat_out.jpg"},
      {"/p/cat.jpg", 0, R"({"saveMode": "subfolder", "subfolderName": "a/b"})", "/p/a_b/cat_out.jpg"},
      {"/p/cat.jpg", 0, R"({"saveMode": "customDir", "customDir": " /q "})", "/q/cat_out.jpg"},
      {"/p/cat.jpg", 0, R"({"saveMode": "customDir"})", "error: please choose an output folder"},
      {"/p/.hidden", 0, "{}", "/p/hidden_out.jpg"},  // leading dots never make a hidden file
  };
  for (const auto& c : cases) EXPECT_EQ(name_for(c.input, c.index, c.output), c.want) << c.output;
  EXPECT_EQ(name_for("/p/cat.png", 0, R"({"nameTemplate": "{name}"})", imaging::OutputFormat::Webp), "/p/cat.webp");
  // A time before the epoch is held at the first day, and 2000 is a leap year although it ends a
  // century.
  EXPECT_EQ(utc_date_text(-5), "1970-01-01");
  EXPECT_EQ(utc_date_text(951782400), "2000-02-29");
}

imaging::RgbaImage image(std::uint32_t w, std::uint32_t h, std::uint8_t alpha, bool noisy = false) {
  auto im = imaging::RgbaImage::uninitialised(w, h);
  std::uint32_t seed = 7;
  for (std::size_t i = 0; i < im.pixels.size(); i += 4) {
    seed = seed * 1103515245 + 12345;
    // Noise takes eight bits of the seed for each channel, from bit 8, 13 or 18 up. The seed
    // starts the same in each call and is unsigned, so its overflow wraps and the picture is
    // repeatable.
    for (int c = 0; c < 3; ++c) im.pixels[i + c] = noisy ? static_cast<std::uint8_t>(seed >> (8 + 5 * c)) : 40;
    im.pixels[i + 3] = alpha;
  }
  return im;
}

PipelineFrame frame_of(imaging::RgbaImage im, imaging::SourceFormat source = imaging::SourceFormat::Png) {
  PipelineFrame f;
  f.image = std::move(im);
  f.source_format = source;
  return f;
}

TEST(PipelineOutput, EncodingFollowsTheFormatQualityAndTarget) {
  const auto opaque = frame_of(image(8, 8, 255));
  struct Case {
    std::string output;
    imaging::OutputFormat format;
    std::optional<std::uint8_t> quality;
    bool lossless;
  };
  // Quality is held to 10..100, so 5 becomes 10 and 150 becomes 100. Plain PNG reports no quality
  // and takes a target size without a warning, a target of 0 leaves pngLossy at its 60, and
  // "original" follows the frame's PNG source.
  const Case cases[] = {
      {R"({"format": "jpeg", "quality": 5})", imaging::OutputFormat::Jpeg, 10, false},
      {R"({"format": "webp", "quality": 150})", imaging::OutputFormat::Webp, 100, false},
      {R"({"format": "png", "targetSizeKb": 300})", imaging::OutputFormat::Png, std::nullopt, true},
      {R"({"format": "pngLossy", "quality": 60, "targetSizeKb": 0})", imaging::OutputFormat::Png, 60, false},
      {R"({"format": "original"})", imaging::OutputFormat::Png, std::nullopt, true},
  };
  for (const auto& c : cases) {
    auto encoded = encode_frame_output(opaque, config(c.output), imaging::kWhite);
    ASSERT_TRUE(encoded) << encoded.error();
    EXPECT_EQ(std::tuple(encoded->format, encoded->quality, encoded->lossless, encoded->warnings.size()),
              std::tuple(c.format, c.quality, c.lossless, 0u))
        << c.output;
  }
  // HEIC and TIFF sources: PNG when something is transparent, else JPEG.
  EXPECT_EQ(resolve_output_format(PipelineOutputFormat::Original, imaging::SourceFormat::Heic, image(2, 2, 255)),
            imaging::OutputFormat::Jpeg);
  EXPECT_EQ(resolve_output_format(PipelineOutputFormat::Original, imaging::SourceFormat::Tiff, image(2, 2, 254)),
            imaging::OutputFormat::Png);

  // 40,000 noisy pixels cannot fit in 1 KB, so the encoder ends at the lowest quality, 10, and
  // still returns the file, with a warning instead of an error.
  const auto noisy = frame_of(image(200, 200, 255, true));
  auto small = encode_frame_output(noisy, config(R"({"format": "jpeg", "targetSizeKb": 1})"), imaging::kWhite);
  ASSERT_TRUE(small);
  ASSERT_EQ(small->warnings.size(), 1u);
  EXPECT_EQ(small->warnings[0].code, PipelineWarningCode::TargetUnreachable);
  EXPECT_TRUE(small->warnings[0].detail->starts_with("target size is not reachable: smallest output is "));
  EXPECT_EQ(small->quality, 10);

  const auto wide = frame_of(image(16384, 1, 255));
  EXPECT_EQ(encode_frame_output(wide, config(R"({"format": "webp"})"), imaging::kWhite).error(),
            "WebP dimensions 16384x1 exceed the 16383px limit");
  EXPECT_TRUE(encode_frame_output(wide, config(R"({"format": "jpeg"})"), imaging::kWhite));
}

TEST(PipelineOutput, JpegOfACutoutFlattensOntoTheMatte) {
  auto cut = image(16, 16, 255);
  // 16 × 8 × 4 = 512 bytes are the first eight rows. Their colour stays 40, so a JPEG that merely
  // dropped the alpha would show grey there, not red.
  for (std::size_t i = 0; i < 16 * 8 * 4; i += 4) cut.pixels[i + 3] = 0;  // the top half transparent
  auto encoded = encode_frame_output(frame_of(std::move(cut)), config(R"({"format": "jpeg", "quality": 100})"),
                                     imaging::Rgb{255, 0, 0});
  ASSERT_TRUE(encoded);
  ASSERT_EQ(encoded->warnings.size(), 1u);
  EXPECT_EQ(std::tuple(encoded->warnings[0].code, *encoded->warnings[0].detail),
            std::tuple(PipelineWarningCode::AlphaFlattened, "#FF0000"));
  auto decoded = imaging::decode_image_bytes(encoded->bytes, false);
  ASSERT_TRUE(decoded);
  // Pixels 0 and 255 are opposite corners, away from the edge between the halves; the bounds are
  // loose because JPEG does not keep exact values.
  EXPECT_GT(decoded->rgba.pixels[0], 150);       // red where it was transparent
  EXPECT_LT(decoded->rgba.pixels[4 * 255], 90);  // the subject's own grey elsewhere
}

}  // namespace
}  // namespace velmora::pipeline
