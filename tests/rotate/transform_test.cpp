/*
 * Checks rotate::apply_transform against a slow, plain model of the same turns and mirrors.
 * numbered makes an input whose pixels carry their own index, reference turns it and then mirrors
 * it in two separate passes, and the main test compares the two rasters byte for byte. The smaller
 * tests pin single facts by hand: where a corner lands, how angles wrap and what the error says.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "rotate/rotate.h"

namespace velmora::test {
namespace {

using imaging::RgbaImage;

// Every pixel different: its four bytes spell its source index, so any wrong turn or mirror shows.
RgbaImage numbered(std::uint32_t w, std::uint32_t h) {
  auto image = RgbaImage::uninitialised(w, h);
  for (std::uint32_t i = 0; i < w * h; ++i) std::memcpy(&image.pixels[i * 4], &i, 4);
  return image;
}

std::uint32_t at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  std::uint32_t v;
  std::memcpy(&v, &image.pixels[(std::size_t{y} * image.width + x) * 4], 4);
  return v;
}

// The steps one at a time, each into a new raster, straight from the definitions of the turns.
RgbaImage reference(const RgbaImage& src, unsigned angle, bool flip_h, bool flip_v) {
  const std::uint32_t w = src.width, h = src.height;
  const bool quarter = angle == 90 || angle == 270;
  RgbaImage turned = RgbaImage::uninitialised(quarter ? h : w, quarter ? w : h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t X = x, Y = y;
      // On a 3 × 2 source at 90 degrees, (0, 0) goes to X = 2 - 1 - 0 = 1, Y = 0, the top right of
      // a 2 × 3 raster. X and Y are computed from x and y, not from each other, so the order of
      // the assignments does not matter.
      if (angle == 90) X = h - 1 - y, Y = x;
      if (angle == 180) X = w - 1 - x, Y = h - 1 - y;
      if (angle == 270) X = y, Y = w - 1 - x;
      std::memcpy(&turned.pixels[(std::size_t{Y} * turned.width + X) * 4], &src.pixels[(std::size_t{y} * w + x) * 4], 4);
    }
  RgbaImage out = RgbaImage::uninitialised(turned.width, turned.height);
  for (std::uint32_t y = 0; y < out.height; ++y)
    for (std::uint32_t x = 0; x < out.width; ++x) {
      // The mirrors act on the turned raster, so after a quarter turn flip_h runs along what was
      // the source's height.
      const std::uint32_t sx = flip_h ? out.width - 1 - x : x;
      const std::uint32_t sy = flip_v ? out.height - 1 - y : y;
      std::memcpy(&out.pixels[(std::size_t{y} * out.width + x) * 4], &turned.pixels[(std::size_t{sy} * out.width + sx) * 4], 4);
    }
  return out;
}

TEST(ApplyTransform, EveryTurnAndMirrorMatchesTheStepByStepDefinition) {
  // 130 × 67 crosses the tile edges in both directions; 3 × 2 is the smallest asymmetric case;
  // 1537 × 1201 is shared out in bands of rows between threads.
  for (auto [w, h] : {std::pair{3u, 2u}, std::pair{130u, 67u}, std::pair{1u, 5u}, std::pair{1537u, 1201u}})
    for (unsigned angle : {0u, 90u, 180u, 270u})
      for (int flips = 0; flips < 4; ++flips) {
        const bool fh = flips & 1, fv = flips & 2;
        auto out = rotate::apply_transform(numbered(w, h), static_cast<std::uint16_t>(angle), fh, fv);
        ASSERT_TRUE(out) << out.error();
        const auto want = reference(numbered(w, h), angle, fh, fv);
        // A 3 × 2 and a 2 × 3 raster hold the same number of bytes, so equal pixel buffers alone
        // would not prove the shape.
        ASSERT_EQ(std::pair(out->width, out->height), std::pair(want.width, want.height)) << w << "x" << h << " " << angle;
        EXPECT_TRUE(out->pixels == want.pixels) << w << "x" << h << " angle " << angle << " flipH " << fh << " flipV " << fv;
      }
}

TEST(ApplyTransform, AQuarterTurnPutsTheTopLeftPixelTopRight) {
  auto out = rotate::apply_transform(numbered(300, 200), 90, false, false);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::pair(out->width, out->height), std::pair(200u, 300u));
  EXPECT_EQ(at(*out, 199, 0), 0u) << "source (0, 0)";
  // Source (0, 199) has index 199 · 300 = 59700 and lands at X = 200 - 1 - 199 = 0.
  EXPECT_EQ(at(*out, 0, 0), 199u * 300) << "source bottom-left";
}

TEST(ApplyTransform, AnglesAreTakenModulo360AndMustBeQuarterTurns) {
  const auto src = numbered(4, 3);
  EXPECT_TRUE(rotate::apply_transform(numbered(4, 3), 360, false, false)->pixels == src.pixels);
  EXPECT_TRUE(rotate::apply_transform(numbered(4, 3), 450, true, false)->pixels ==
              rotate::apply_transform(numbered(4, 3), 90, true, false)->pixels);
  EXPECT_TRUE(rotate::apply_transform(numbered(4, 3), 180, false, false)->pixels ==
              rotate::apply_transform(numbered(4, 3), 0, true, true)->pixels);
  // The message gives the angle left after the modulo: 405 - 360 = 45, and 65535 - 182 · 360 = 15.
  for (auto [angle, text] : {std::pair<std::uint16_t, const char*>{45, "unsupported rotation angle: 45"},
                             {405, "unsupported rotation angle: 45"},
                             {65535, "unsupported rotation angle: 15"}})
    EXPECT_EQ(rotate::apply_transform(numbered(4, 3), angle, false, false).error(), text);
}

}  // namespace
}  // namespace velmora::test
