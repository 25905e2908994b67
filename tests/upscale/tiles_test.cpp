// The pure parts of the tile engine: the tile plan, the colour fill of transparent pixels, the
// conversion of model values to bytes and the output size checks.
#include "upscale/tiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json_write.h"
#include "upscale/request.h"

namespace velmora::upscale {
namespace {

TEST(UpscaleTiles, PlanCoversTheImageWithClampedContext) {
  using T = TileSpec;
  EXPECT_EQ(plan_tiles(256, 256, 256, 16), (std::vector<T>{{0, 0, 256, 256, 0, 0, 256, 256}}));
  EXPECT_EQ(plan_tiles(40, 200, 256, 16), (std::vector<T>{{0, 0, 40, 200, 0, 0, 40, 200}}));
  EXPECT_EQ(plan_tiles(257, 100, 256, 16),
            (std::vector<T>{{0, 0, 256, 100, 0, 0, 257, 100}, {256, 0, 257, 100, 240, 0, 257, 100}}));
  const auto nine = plan_tiles(600, 600, 256, 16);
  ASSERT_EQ(nine.size(), 9u);
  EXPECT_EQ(nine[1], (T{256, 0, 512, 256, 240, 0, 528, 272}));  // row-major: the second is to the right
  EXPECT_EQ(nine[4], (T{256, 256, 512, 512, 240, 240, 528, 528}));
  EXPECT_EQ(nine[8], (T{512, 512, 600, 600, 496, 496, 600, 600}));
}

imaging::RgbaImage transparent(std::uint32_t w, std::uint32_t h, std::uint8_t stored) {
  imaging::RgbaImage im;
  im.width = w, im.height = h;
  im.pixels.assign(std::size_t{w} * h * 4, stored);
  for (std::size_t i = 3; i < im.pixels.size(); i += 4) im.pixels[i] = 0;
  return im;
}

void set(imaging::RgbaImage& im, std::uint32_t x, std::uint32_t y, std::uint8_t v, std::uint8_t a) {
  std::uint8_t* p = &im.pixels[(std::size_t{y} * im.width + x) * 4];
  p[0] = p[1] = p[2] = v, p[3] = a;
}

std::uint8_t red(const std::vector<std::uint8_t>& rgb, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
  return rgb[(std::size_t{y} * w + x) * 3];
}

TEST(UpscaleTiles, FillAveragesVisibleNeighboursWithinFourPixels) {
  // Black and white visible pixels side by side: their transparent neighbour takes the floor mean.
  auto pair = transparent(3, 1, 9);
  set(pair, 0, 0, 0, 255), set(pair, 2, 0, 255, 1);
  EXPECT_EQ(red(extract_rgb(pair, true), 3, 1, 0), 127);
  EXPECT_EQ(red(extract_rgb(pair, false), 3, 1, 0), 9);  // without the flag nothing is filled

  // One visible pixel at the left end of a row: distance 1..4 filled ring by ring, 5 and on kept.
  auto row = transparent(8, 1, 9);
  set(row, 0, 0, 200, 255);
  const auto rgb = extract_rgb(row, true);
  for (std::uint32_t x = 1; x <= 4; ++x) EXPECT_EQ(red(rgb, 8, x, 0), 200) << x;
  for (std::uint32_t x = 5; x < 8; ++x) EXPECT_EQ(red(rgb, 8, x, 0), 9) << x;

  // The distance is Chebyshev's: one visible pixel in the corner of a 12 × 12 image fills the
  // 5 × 5 square around it, diagonals included, and every pixel beyond keeps its stored colour.
  auto corner = transparent(12, 12, 9);
  set(corner, 0, 0, 200, 255);
  const auto square = extract_rgb(corner, true);
  struct Case {
    std::uint32_t x, y;
    std::uint8_t red;
  };
  for (const Case c : {Case{1, 1, 200}, Case{4, 0, 200}, Case{4, 4, 200}, Case{2, 4, 200}, Case{5, 0, 9}, Case{5, 5, 9},
                       Case{0, 5, 9}, Case{3, 5, 9}, Case{11, 11, 9}})
    EXPECT_EQ(red(square, 12, c.x, c.y), c.red) << c.x << "," << c.y;

  // Nothing visible: nothing can be filled, and the stored colours go to the model unchanged.
  const auto none = extract_rgb(transparent(4, 4, 33), true);
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](std::uint8_t v) { return v == 33; }));
}

TEST(UpscaleTiles, ModelValuesBecomeClampedRoundedBytes) {
  EXPECT_EQ(output_byte(-0.3f), 0);
  EXPECT_EQ(output_byte(1.7f), 255);
  EXPECT_EQ(output_byte(0.5f), 128);
  EXPECT_EQ(output_byte(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(output_byte(std::numeric_limits<float>::infinity()), 255);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(output_byte(b * (1.0f / 255.0f)), b);  // the input scale round trips
}

TEST(UpscaleTiles, OutputSizeLimits) {
  auto ok = output_size(5000, 5000, UpscaleScale::X2, kSafetyLimitText);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->width * std::uint64_t{ok->height}, 100'000'000u);  // exactly the limit is allowed
  EXPECT_EQ(output_size(5000, 5001, UpscaleScale::X2, kSafetyLimitText).error(),
            "upscaled image (10000x10002) exceeds the 100 MP safety limit; try 2x instead");
  EXPECT_EQ(output_size(6000, 5000, UpscaleScale::X4, kFileLimitText).error(),
            "upscaled image (24000x20000) exceeds the 100 MP limit; try 2x instead");
  EXPECT_EQ(output_size(1'200'000'000, 1, UpscaleScale::X4, kFileLimitText).error(), "upscaled width overflow");
  EXPECT_EQ(output_size(1, 1'200'000'000, UpscaleScale::X4, kFileLimitText).error(), "upscaled height overflow");
}

TEST(UpscaleTiles, ProgressPercentIsNullWhenNotFinite) {
  UpscaleProgress p;
  p.percent.value = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(json::write(p)["percent"].is_null());
  p.percent.value = 25;
  EXPECT_EQ(
      json::write(p).dump(),
      R"({"index":0,"input":"","phase":"running","tileCurrent":0,"tileTotal":0,"percent":25.0,"outcome":null,"error":null})");
}

}  // namespace
}  // namespace velmora::upscale
