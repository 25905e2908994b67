// Plain grey PNGs of 1 to 8 bits, read without libpng's expansion: every level widened to
// v · 255 / (2^depth − 1) in all three colours over opaque alpha, rows packed from the high bits;
// and kept at one byte a pixel only where those bytes are all the RGBA decode would say.

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include <lcms2.h>

#include "fixtures.h"
#include "imaging/decode.h"
#include "support/png_file.h"

namespace velmora::imaging {
namespace {

// Level (x · 7 + y · 3) mod 2^depth at every pixel, packed as the format stores it.
struct Extras {
  // Only a pointer is kept, so the colour it points at has to outlive the call that uses it.
  const png_color_16* transparent = nullptr;
  Bytes icc;
  Bytes exif;
};

Bytes grey_png(std::uint32_t w, std::uint32_t h, int depth, const Extras& extras = {}) {
  // Rows are rounded up to whole bytes: 13 pixels of 2 bits are 26 bits, and (26 + 7) / 8 = 4
  // bytes.
  const std::size_t stride = (w * static_cast<unsigned>(depth) + 7) / 8;
  // Capped at 256 levels so that a 16-bit level still fits the single byte that is written twice
  // below.
  const unsigned levels = 1u << std::min(depth, 8);
  // The bytes start at zero, which the packing below needs because it only ORs bits in.
  std::vector<std::uint8_t> rows(stride * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    std::uint8_t* row = rows.data() + stride * y;
    for (std::uint32_t x = 0; x < w; ++x) {
      if (depth == 16) {  // the level in both bytes
        row[2 * x] = row[2 * x + 1] = static_cast<std::uint8_t>((x * 7 + y * 3) % levels);
        continue;
      }
      const unsigned bit = x * static_cast<unsigned>(depth);
      // Moves the level to its place counted from the high bit. At 2 bits, pixel 1 of row 0 has
      // level 7 mod 4 = 3 and starts at bit 2, so it shifts by 8 − 2 − 2 = 4 and adds 0x30. The
      // depths used here divide 8, so no level crosses a byte.
      row[bit / 8] |= static_cast<std::uint8_t>(((x * 7 + y * 3) % levels) << (8 - depth - bit % 8));
    }
  }
  return velmora::test::write_png({.width = w,
                                   .height = h,
                                   .depth = depth,
                                   .colour_type = PNG_COLOR_TYPE_GRAY,
                                   .transparent = extras.transparent,
                                   .icc_name = "grey",
                                   .icc = extras.icc,
                                   .exif = extras.exif},
                                  rows.data(), stride);
}

TEST(PngGrey, EveryDepthAndRowTailWidensEachLevel) {
  for (const int depth : {1, 2, 4, 8})
    for (const std::uint32_t w : {1u, 3u, 13u, 64u}) {
      SCOPED_TRACE(testing::Message() << depth << " bits, " << w << " wide");
      const std::uint32_t h = 3;
      auto decoded = decode_image_bytes(grey_png(w, h, depth), false);
      ASSERT_TRUE(decoded) << decoded.error();
      ASSERT_EQ(decoded->rgba.width, w);
      ASSERT_EQ(decoded->rgba.height, h);
      const unsigned levels = 1u << depth;
      for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
          const std::uint8_t* p = decoded->rgba.pixels.data() + (std::size_t{y} * w + x) * 4;
          // At 2 bits the levels 0, 1, 2, 3 widen to 0, 85, 170, 255. The division leaves no
          // remainder at any of these depths.
          const auto v = static_cast<std::uint8_t>((x * 7 + y * 3) % levels * 255 / (levels - 1));
          ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{v, v, v, 255})) << x << "," << y;
        }
    }
}

TEST(PngGrey, TransparentLevelStillBecomesClear) {
  // The last field is the grey level, given at the file's own depth, so 1 is white in a 1-bit
  // file.
  const png_color_16 white{0, 0, 0, 0, 1};
  auto decoded = decode_image_bytes(grey_png(5, 2, 1, {.transparent = &white}), false);
  ASSERT_TRUE(decoded) << decoded.error();
  for (std::uint32_t i = 0; i < 10; ++i) {
    // Works out the level again from the pixel index, with i % 5 as the column and i / 5 as the
    // row. Pixel 1 has 7 mod 2 = 1 and must be clear; pixel 0 has level 0 and stays opaque.
    const bool set = (i % 5 * 7 + i / 5 * 3) % 2 == 1;
    EXPECT_EQ(decoded->rgba.pixels[i * 4 + 3], set ? 0 : 255) << i;
  }
}

Bytes grey_profile() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
  cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  cmsUInt32Number size = 0;
  // Called without a buffer, this only reports the size needed; the second call fills the buffer.
  cmsSaveProfileToMem(p, nullptr, &size);
  Bytes out(size);
  cmsSaveProfileToMem(p, out.data(), &size);
  cmsCloseProfile(p);
  return out;
}

TEST(PngGrey, KeptGreyIsWhatTheRgbaDecodeSays) {
  for (const int depth : {1, 2, 4, 8})
    for (const std::uint32_t w : {1u, 13u, 64u}) {
      SCOPED_TRACE(testing::Message() << depth << " bits, " << w << " wide");
      const Bytes png = grey_png(w, 3, depth);
      auto rgba = decode_image_bytes(png, false);
      auto kept = decode_image_bytes_keep_grey(png);
      ASSERT_TRUE(rgba && kept);
      ASSERT_TRUE(kept->grey);
      // The pixels are held in one form only: with grey kept, the RGBA raster stays empty.
      EXPECT_TRUE(kept->image.rgba.pixels.empty());
      ASSERT_EQ(kept->grey->width, w);
      ASSERT_EQ(kept->grey->height, 3u);
      // Each grey byte is compared with the red byte of the same pixel. An earlier test already
      // shows that the three colours are equal.
      for (std::size_t i = 0; i < kept->grey->pixels.size(); ++i)
        ASSERT_EQ(kept->grey->pixels[i], rgba->rgba.pixels[i * 4]) << i;
      EXPECT_EQ(kept->image.props.bit_depth, rgba->props.bit_depth);
    }
}

// Transparency, a profile, an orientation and 16 bits change what decode makes of the levels:
// such files are decoded as usual.
TEST(PngGrey, GreyThatIsNotPlainDecodesAsUsual) {
  // Level 0 occurs at the very first pixel, so the file has a pixel that really turns clear.
  const png_color_16 black{0, 0, 0, 0, 0};
  const struct {
    const char* name;
    Bytes png;
  } cases[] = {
      {"transparent level", grey_png(5, 4, 8, {.transparent = &black})},
      {"profile", grey_png(5, 4, 8, {.icc = grey_profile()})},
      {"orientation 6", grey_png(5, 4, 1, {.exif = test::exif_block(6)})},
      {"16 bits", grey_png(5, 4, 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rgba = decode_image_bytes(c.png, false);
    auto kept = decode_image_bytes_keep_grey(c.png);
    // Prints the error of whichever decode failed.
    ASSERT_TRUE(rgba && kept) << (rgba ? kept.error() : rgba.error());
    EXPECT_FALSE(kept->grey);
    EXPECT_EQ(kept->image.rgba.width, rgba->rgba.width);
    EXPECT_TRUE(std::equal(kept->image.rgba.pixels.begin(), kept->image.rgba.pixels.end(), rgba->rgba.pixels.begin(),
                           rgba->rgba.pixels.end()));
  }
  const Bytes png = grey_png(5, 4, 8);
  // The closing IEND chunk takes 12 bytes, so dropping 30 also cuts into the chunk before it.
  const Bytes cut(png.begin(), png.end() - 30);
  auto rgba = decode_image_bytes(cut, false);
  auto kept = decode_image_bytes_keep_grey(cut);
  // Both calls must fail, and with the same message, so a caller sees no difference between the
  // two ways of reading a damaged file.
  ASSERT_FALSE(rgba || kept);
  EXPECT_EQ(kept.error(), rgba.error());
}

}  // namespace
}  // namespace velmora::imaging
