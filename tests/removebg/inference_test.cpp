// The steps around one background-removal inference, on rasters made here.
#include <gtest/gtest.h>

#include <cmath>

#include "removebg/inference.h"

namespace velmora::removebg {
namespace {

imaging::RgbaImage solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  imaging::RgbaImage im;
  im.width = w, im.height = h;
  im.pixels.resize(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < im.pixels.size(); i += 4)
    for (int c = 0; c < 4; ++c) im.pixels[i + c] = px[c];
  return im;
}

float normalised(std::uint8_t v, int c) {
  constexpr float mean[] = {0.485f, 0.456f, 0.406f}, scale[] = {4.366812f, 4.4642854f, 4.4444447f};
  return (v * 0.003921569f - mean[c]) * scale[c];
}

TEST(RemoveBgSteps, SigmoidBytes) {
  const std::pair<float, int> cases[] = {{20.f, 255}, {-20.f, 0}, {0.f, 128}, {INFINITY, 255}, {-INFINITY, 0}};
  for (auto [logit, byte] : cases) EXPECT_EQ(sigmoid_byte(logit), byte) << logit;
}

TEST(RemoveBgSteps, MaskAppliesToTheSourcesOwnColours) {
  auto src = solid(4, 1, {10, 20, 30, 255});
  src.pixels[4 + 3] = 0;     // transparent: stays (0, 0, 0, 0) whatever the mask says
  src.pixels[8 + 3] = 128;   // half: alpha × mask
  const std::vector<std::uint8_t> mask = {200, 255, 255, 0};
  const auto out = apply_alpha_mask(src, mask);
  const std::vector<std::uint8_t> want = {10, 20, 30, 200, 0, 0, 0, 0, 10, 20, 30, 128, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(out.pixels.begin(), out.pixels.end()), want);
}

TEST(RemoveBgSteps, MaskResizing) {
  std::vector<std::uint8_t> mask(kPlane);
  for (std::size_t i = 0; i < kPlane; ++i) mask[i] = static_cast<std::uint8_t>(i % 1024 < 512 ? 0 : 255);
  EXPECT_EQ(*resize_mask_to_source(mask, 1024, 1024), mask);  // copied, not resampled
  const auto one = *resize_mask_to_source(mask, 1, 1);
  EXPECT_EQ(one.size(), 1u);
  EXPECT_NEAR(one[0], 128, 1);  // every source pixel weighs in when shrinking
  const auto wide = *resize_mask_to_source(mask, 3000, 7);
  ASSERT_EQ(wide.size(), 3000u * 7);
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(wide[2999], 255);
  EXPECT_EQ(wide[6 * 3000 + 1400], 0);
  EXPECT_EQ(wide[6 * 3000 + 1600], 255);
  EXPECT_FALSE(resize_mask_to_source(std::span(mask).first(100), 10, 10));
}

TEST(RemoveBgSteps, InputIsFlattenedOnlyWhenSomePixelIsNotOpaque) {
  auto im = solid(1024, 1024, {0, 0, 0, 255});
  auto opaque = *prepare_input(im);
  ASSERT_EQ(opaque.size(), 3 * kPlane);
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(opaque[c * kPlane + 5], normalised(0, c));
  im.pixels[5 * 4 + 3] = 0;  // one transparent black pixel: over white it is white
  auto flat = *prepare_input(im);
  for (int c = 0; c < 3; ++c) {
    EXPECT_FLOAT_EQ(flat[c * kPlane + 5], normalised(255, c));
    EXPECT_FLOAT_EQ(flat[c * kPlane + 6], normalised(0, c));
  }
  // Other sizes are stretched to 1024 × 1024: a 2 × 1 image of black and white halves.
  auto two = solid(2, 1, {0, 0, 0, 255});
  for (int c = 0; c < 3; ++c) two.pixels[4 + c] = 255;
  const auto stretched = *prepare_input(two);
  EXPECT_FLOAT_EQ(stretched[0], normalised(0, 0));
  EXPECT_FLOAT_EQ(stretched[1023], normalised(255, 0));
  EXPECT_FLOAT_EQ(stretched[1023 * 1024], normalised(0, 0));
  // The same size with the black half transparent: flattened row by row while stretching, it is white.
  two.pixels[3] = 0;
  const auto flat_stretched = *prepare_input(two);
  for (int c = 0; c < 3; ++c) {
    EXPECT_FLOAT_EQ(flat_stretched[c * kPlane], normalised(255, c));
    EXPECT_FLOAT_EQ(flat_stretched[c * kPlane + 1023 * 1024 + 1023], normalised(255, c));
  }
}

}  // namespace
}  // namespace velmora::removebg
