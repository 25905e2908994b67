// Decoding checked against Pillow's decode of the same files (fixtures.py), with the tolerance
// stated per case: 0 where both readers must agree exactly, small where two JPEG or colour
// pipelines may round differently.

#include <algorithm>

#include <gtest/gtest.h>

#include <libheif/heif.h>

#include "fixtures.h"
#include "imaging/decode.h"
#include "imaging/encode.h"

namespace velmora::imaging {
namespace {

using test::fixture;
using test::max_channel_difference;
using test::read_bytes;
using test::reference;

Result<DecodedImage> decode_fixture(const std::string& name, bool keep_wide_gamut = true) {
  return decode_image_bytes(read_bytes(fixture(name)), keep_wide_gamut);
}

TEST(Decode, EveryOrientationOfJpegAndTiffComesOutUprightAsPillowShowsIt) {
  for (const char* ext : {"jpg", "tif"}) {
    for (int o = 1; o <= 8; ++o) {
      const std::string name = "orient-" + std::to_string(o) + "." + ext;
      SCOPED_TRACE(name);
      auto decoded = decode_fixture(name);
      ASSERT_TRUE(decoded) << decoded.error();
      EXPECT_EQ(decoded->props.orientation, o);
      EXPECT_EQ(decoded->rgba.width, 48u);  // the upright picture is 48 × 32
      EXPECT_EQ(decoded->props.oriented_width, 48u);
      EXPECT_EQ(decoded->props.width, o >= 5 ? 32u : 48u);
      // Same libjpeg on both sides for JPEG; TIFF is uncompressed.
      EXPECT_LE(max_channel_difference(decoded->rgba, reference(name)), std::string(ext) == "jpg" ? 2 : 0)
          << "against Pillow's exif_transpose";
    }
  }
}

TEST(Decode, FormatTrapsMatchPillow) {
  struct Case {
    const char* name;
    int tolerance;
    std::uint8_t bit_depth;
    bool has_alpha;
  };
  const Case cases[] = {
      {"cmyk.jpg", 2, 8, false},           // inverted Adobe CMYK, no profile: the ink formula
      {"rgb16.png", 0, 16, false},         // 16-bit samples scaled with rounding
      {"palette.png", 0, 8, true},         // palette with tRNS
      {"anim.webp", 0, 8, true},           // first frame of a lossless animation
      {"jpeg.tif", 2, 8, false},           // JPEG inside TIFF: the system libjpeg via libtiff
      {"assoc-alpha.tif", 1, 8, true},     // premultiplied in the file, straight out
      {"unassoc-alpha.tif", 2, 8, true},   // straight in the file (libtiff premultiplies on the way)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_fixture(c.name);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->props.bit_depth, c.bit_depth);
    EXPECT_EQ(decoded->props.has_alpha, c.has_alpha);
    RgbaImage want = reference(c.name);
    // Fully transparent pixels come out as 0, 0, 0, 0 whatever colour the file gives them.
    for (std::size_t i = 0; i < want.pixels.size(); i += 4)
      if (want.pixels[i + 3] == 0) want.pixels[i] = want.pixels[i + 1] = want.pixels[i + 2] = 0;
    EXPECT_LE(max_channel_difference(decoded->rgba, want), c.tolerance) << "against Pillow";
  }
}

TEST(Decode, FrameAndPageCounts) {
  const std::pair<const char*, std::uint32_t> cases[] = {{"anim.webp", 3}, {"pages.tif", 3}, {"orient-1.jpg", 1}, {"palette.png", 1}};
  for (const auto& [name, frames] : cases) {
    auto props = probe_image_path(fixture(name).string());
    ASSERT_TRUE(props) << name << ": " << props.error();
    EXPECT_EQ(props->frame_count, frames) << name;
  }
  auto pages = decode_fixture("pages.tif");
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->rgba.width, 16u) << "only the first page is decoded";
}

TEST(Decode, ApngFrameCountComesFromItsAnimationChunk) {
  RgbaImage one{2, 1, PixelBytes(8, 200)};
  Bytes png = encode_png_bytes(one).value();
  // acTL (3 frames) placed before IDAT, as an animated PNG has it.
  const Bytes actl = {0, 0, 0, 8, 'a', 'c', 'T', 'L', 0, 0, 0, 3, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78};
  png.insert(png.begin() + 33, actl.begin(), actl.end());
  auto props = probe_image_bytes(png);
  ASSERT_TRUE(props) << props.error();
  EXPECT_EQ(props->frame_count, 3u);
}

TEST(Decode, GifIsNotASourceButItsFirstFrameDecodes) {
  const Bytes gif = read_bytes(fixture("anim.gif"));
  EXPECT_EQ(test::error_of(decode_image_bytes(gif, true)), "unsupported image format: com.compuserve.gif");
  EXPECT_EQ(test::error_of(probe_image_bytes(gif)), "unsupported image format: com.compuserve.gif");
  auto frame = decode_gif_frame_bytes(gif);
  ASSERT_TRUE(frame) << frame.error();
  EXPECT_EQ(max_channel_difference(*frame, reference("anim.gif")), 0) << "against Pillow's first frame";
  EXPECT_EQ(test::error_of(decode_gif_frame_bytes(read_bytes(fixture("orient-1.jpg")))),
            "cannot decode GIF frame: invalid or corrupt image data");
}

TEST(Decode, BadInputFailsWithItsStatusText) {
  auto cut = [](const std::string& name, double keep) {
    Bytes b = read_bytes(fixture(name));
    b.resize(static_cast<std::size_t>(b.size() * keep));
    return b;
  };
  const std::pair<Bytes, std::string> cases[] = {
      {{}, "cannot decode image: invalid image data"},
      {read_bytes(fixture("text.png")), "cannot decode image: unknown or unsupported image format"},
      {cut("orient-1.jpg", 0.6), "cannot decode image: unexpected end of file (truncated image)"},
      {cut("orient-1.jpg", 0.02), "cannot decode image: incomplete image header"},
      {cut("palette.png", 0.8), "cannot decode image: unexpected end of file (truncated image)"},
      {cut("anim.webp", 0.5), "cannot decode image: incomplete image header"},
      {cut("orient-1.tif", 0.5), "cannot decode image: unexpected end of file (truncated image)"},
      {Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}, "unsupported image format: com.microsoft.bmp"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(test::error_of(decode_image_bytes(bytes, true)), text);
  }
}

TEST(Decode, ProbingAFileReadsOnlyItsHeaders) {
  auto props = probe_image_path(fixture("orient-6.jpg").string());
  ASSERT_TRUE(props) << props.error();
  EXPECT_EQ(props->format, SourceFormat::Jpeg);
  EXPECT_EQ(props->width, 32u);
  EXPECT_EQ(props->oriented_width, 48u);
  const std::string missing = fixture("missing.jpg").string();
  EXPECT_EQ(test::error_of(probe_image_path(missing)), "cannot open image: " + missing);
  EXPECT_EQ(test::error_of(probe_image_path(fixture("text.png").string())),
            "cannot decode image: unknown or unsupported image format");
  EXPECT_EQ(test::error_of(probe_image_path(test::fixture_dir().string())), "cannot open image: " + test::fixture_dir().string());
  // Headers that reach past the first megabyte (1.5 MB of profile before the frame header).
  const Bytes jpeg = encode_jpeg_bytes(RgbImage{5, 3, PixelBytes(45, 60)}, 80, Bytes(1'500'000, 1)).value();
  test::write_bytes(fixture("big-header.jpg"), jpeg);
  auto big = probe_image_path(fixture("big-header.jpg").string());
  ASSERT_TRUE(big) << big.error();
  EXPECT_EQ(big->width, 5u);
}

// A JPEG whose frame header claims another size: the limit is decided from the header alone.
Bytes jpeg_claiming(std::uint16_t w, std::uint16_t h, std::uint16_t orientation) {
  RgbImage tiny{8, 8, PixelBytes(8 * 8 * 3, 90)};
  Bytes jpeg = encode_jpeg_bytes(tiny, 80, std::nullopt, test::exif_block(orientation)).value();
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = h >> 8, jpeg[i + 6] = h & 0xFF, jpeg[i + 7] = w >> 8, jpeg[i + 8] = w & 0xFF;
      break;
    }
  }
  return jpeg;
}

TEST(Decode, PixelLimitIsCheckedBeforeDecodingAndNamesTheUprightSize) {
  EXPECT_EQ(test::error_of(decode_image_bytes(jpeg_claiming(20000, 6000, 6), true)), "image is too large to process (6000x20000)");
  EXPECT_EQ(test::error_of(decode_image_bytes(jpeg_claiming(10001, 10000, 1), true)), "image is too large to process (10001x10000)");
  // Exactly 100,000,000 pixels passes the limit (and then runs out of data).
  EXPECT_EQ(test::error_of(decode_image_bytes(jpeg_claiming(10000, 10000, 1), true)),
            "cannot decode image: unexpected end of file (truncated image)");
}

TEST(Decode, OrientationOutsideOneToEightCountsAsUpright) {
  RgbImage tiny{4, 2, PixelBytes(4 * 2 * 3, 90)};
  for (std::uint16_t o : {0, 9, 300}) {
    auto props = probe_image_bytes(encode_jpeg_bytes(tiny, 80, std::nullopt, test::exif_block(o)).value());
    ASSERT_TRUE(props);
    EXPECT_EQ(props->orientation, 1) << o;
    EXPECT_EQ(props->oriented_width, 4u);
  }
}

TEST(Decode, WideGamutIsKeptOnlyWhenAskedAndOtherProfilesBecomeSrgb) {
  for (const char* space : {"p3", "adobe-rgb"}) {
    for (const char* ext : {"png", "jpg"}) {
      const std::string name = std::string(space) + "." + ext;
      SCOPED_TRACE(name);
      const int tolerance = std::string(ext) == "jpg" ? 2 : 1;
      auto kept = decode_fixture(name, true);
      ASSERT_TRUE(kept) << kept.error();
      ASSERT_TRUE(kept->icc_profile);
      EXPECT_EQ(*kept->icc_profile, read_bytes(fixture(std::string(space) + ".icc")));
      EXPECT_LE(max_channel_difference(kept->rgba, reference(name + ".raw")), tolerance) << "stored values, Pillow";
      auto converted = decode_fixture(name, false);
      ASSERT_TRUE(converted);
      EXPECT_FALSE(converted->icc_profile);
      EXPECT_LE(max_channel_difference(converted->rgba, reference(name + ".srgb")), tolerance + 1)
          << "against Pillow's ImageCms conversion";
    }
  }
  auto srgb = decode_fixture("srgb-tagged.png", true);
  ASSERT_TRUE(srgb);
  EXPECT_FALSE(srgb->icc_profile) << "an sRGB photo never carries a profile";
}

// Whatever a codec leaves unwritten reads as zero, never as memory a freed raster held before.
TEST(Decode, NewRastersStartZeroed) {
  for (int round = 0; round < 3; ++round) {
    {
      auto used = RgbaImage::uninitialised(512, 512);
      std::fill(used.pixels.begin(), used.pixels.end(), std::uint8_t{0xAB});
    }
    for (std::uint32_t edge : {3u, 64u, 512u, 2048u}) {
      const auto fresh = RgbaImage::uninitialised(edge, edge);
      EXPECT_TRUE(std::all_of(fresh.pixels.begin(), fresh.pixels.end(), [](auto b) { return b == 0; })) << edge;
    }
  }
}

// A damaged ancillary chunk is skipped: an iCCP whose checksum fails is no profile at all, so the
// stored values come through unconverted instead of through whatever the damaged bytes describe.
TEST(Decode, IccpWithBadChecksumIsIgnored) {
  Bytes bytes = read_bytes(fixture("adobe-rgb.png"));
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t chunk = text.find("iCCP");
  ASSERT_NE(chunk, std::string::npos);
  for (std::size_t i = chunk + 40; i < chunk + 44; ++i) bytes[i] ^= 0x5A;  // inside the profile's data
  auto decoded = decode_image_bytes(bytes, false);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_FALSE(decoded->icc_profile);
  EXPECT_EQ(max_channel_difference(decoded->rgba, reference("adobe-rgb.png.raw")), 0) << "stored values, Pillow";
}

// libpng keeps an iCCP whose checksum fails as if it were intact: a profile exchanging red and
// blue, right after IHDR, with only its four checksum bytes inverted, must not be applied.
TEST(Decode, IccpWhoseChecksumAloneFailsIsNotApplied) {
  RgbaImage red = RgbaImage::uninitialised(8, 4);
  for (std::size_t i = 0; i < red.pixels.size(); i += 4) std::copy_n("\xff\x00\x00\xff", 4, &red.pixels[i]);
  const Bytes profile = test::swapped_red_blue_profile();
  auto png = encode_png_bytes(red, profile);
  ASSERT_TRUE(png) << png.error();
  const std::size_t chunk = 8 + 25;  // signature, IHDR
  ASSERT_EQ(std::string(png->begin() + chunk + 4, png->begin() + chunk + 8), "iCCP");
  std::size_t length = 0;
  for (std::size_t i = chunk; i < chunk + 4; ++i) length = (length << 8) | (*png)[i];

  auto intact = decode_image_bytes(*png, false);
  ASSERT_TRUE(intact) << intact.error();
  EXPECT_GT(intact->rgba.pixels[2], 200) << "the intact profile turns red into blue";

  for (std::size_t i = chunk + 8 + length; i < chunk + 12 + length; ++i) (*png)[i] ^= 0xFF;
  auto damaged = decode_image_bytes(*png, false);
  ASSERT_TRUE(damaged) << damaged.error();
  EXPECT_FALSE(damaged->icc_profile);
  EXPECT_EQ(max_channel_difference(damaged->rgba, red), 0) << "the stored values";
}

// HEIC made with libheif's own encoder, rotated by the container (irot): the pixels come out
// upright once, never turned a second time by the EXIF step.
TEST(Decode, HeicTurnedByItsContainerIsTurnedOnce) {
  const auto bytes = test::heic_halves(64, 32, heif_orientation_rotate_90_cw);
  if (!bytes) GTEST_SKIP() << "no HEVC encoder in libheif";
  auto decoded = decode_image_bytes(*bytes, true);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->props.format, SourceFormat::Heic);
  EXPECT_EQ(decoded->rgba.width, 32u);
  EXPECT_EQ(decoded->rgba.height, 64u);
  EXPECT_EQ(decoded->props.oriented_width, 32u);
  // Turned 90° clockwise, the red left half is now the top half.
  const auto at = [&](int x, int y) { return decoded->rgba.pixels.data() + (y * 32 + x) * 4; };
  EXPECT_GT(at(16, 8)[0], 150);
  EXPECT_LT(at(16, 8)[2], 100);
  EXPECT_GT(at(16, 56)[2], 150);
}

// A 10-bit HEIC: its samples take two bytes each, so every row must start where the decoder
// stored it; rows laid over each other would smear the two halves.
TEST(Decode, DeepHeicKeepsItsHalves) {
  const auto bytes = test::heic_halves(64, 32, 1, false, 10);
  if (!bytes) GTEST_SKIP() << "no HEVC encoder in libheif";
  auto decoded = decode_image_bytes(*bytes, true);
  ASSERT_TRUE(decoded) << decoded.error();
  ASSERT_EQ(decoded->props.bit_depth, 10);
  ASSERT_EQ(decoded->rgba.width, 64u);
  for (const int y : {0, 15, 31})
    for (const int x : {4, 28, 36, 60}) {
      const auto* p = decoded->rgba.pixels.data() + (y * 64 + x) * 4;
      const bool red = x < 32;
      EXPECT_NEAR(p[0], red ? 210 : 30, 24) << x << "," << y;
      EXPECT_NEAR(p[2], red ? 30 : 210, 24) << x << "," << y;
    }
}

}  // namespace
}  // namespace velmora::imaging
