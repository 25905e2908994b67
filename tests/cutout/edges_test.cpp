// Edge refinement steps on rasters made here: trimap bands, tiling, the matte transfer, the
// post-filter's island removal and guided blend, and composition with decontamination.
#include <gtest/gtest.h>

#include "cutout/compose.h"
#include "cutout/matte.h"
#include "cutout/postfilter.h"

namespace velmora::cutout {
namespace {

imaging::RgbaImage solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  imaging::RgbaImage im;
  im.width = w, im.height = h;
  im.pixels.resize(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < im.pixels.size(); i += 4)
    for (int c = 0; c < 4; ++c) im.pixels[i + c] = px[c];
  return im;
}

// Columns below `edge` selected (255), the rest not.
std::vector<std::uint8_t> half(std::uint32_t w, std::uint32_t h, std::uint32_t edge) {
  std::vector<std::uint8_t> m(std::size_t{w} * h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) m[std::size_t{y} * w + x] = x < edge ? 255 : 0;
  return m;
}

TEST(CutoutMatte, TileOriginsAndTransfer) {
  EXPECT_EQ(tile_starts(10, 1034), (std::vector<std::uint32_t>{10}));
  EXPECT_EQ(tile_starts(0, 1025), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(tile_starts(0, 2000), (std::vector<std::uint32_t>{0, 896, 976}));
  EXPECT_EQ(tile_starts(0, 1920), (std::vector<std::uint32_t>{0, 896}));
  EXPECT_EQ(matte_byte(0.5f), 126);
  EXPECT_EQ(matte_byte(0.04f), 0);
  EXPECT_EQ(matte_byte(0.97f), 255);
  EXPECT_EQ(matte_byte(NAN), 0);
  const std::vector<float> ramp{0, 3, 6, 9};
  EXPECT_EQ(box_mean(ramp, 4, 1, 1), (std::vector<float>{1.5f, 3, 6, 7.5f}));  // borders not darkened
  EXPECT_TRUE(box_mean({}, 0, 3, 2).empty());
}

TEST(CutoutMatte, TrimapBandOnAFlatBackground) {
  const auto src = solid(100, 10, {128, 128, 128, 255});
  EXPECT_EQ(build_trimap(std::vector<std::uint8_t>(1000, 0), src, 100, 10, 10), std::vector<std::uint8_t>(1000, 0));
  EXPECT_EQ(build_trimap(std::vector<std::uint8_t>(1000, 200), src, 100, 10, 10), std::vector<std::uint8_t>(1000, 255));
  // Band 10 on flat colour: w = 6.2, unknown up to 0.85 w inside (5.27) and 1.1 w outside (6.82).
  const auto tri = build_trimap(half(100, 10, 50), src, 100, 10, 10);
  const auto at = [&](std::uint32_t x) { return tri[5 * 100 + x]; };
  EXPECT_EQ(at(45), 128);  // 5 px from the nearest background pixel
  EXPECT_EQ(at(44), 255);
  EXPECT_EQ(at(55), 128);  // 6 px from the nearest selected pixel
  EXPECT_EQ(at(56), 0);
  // A narrow band never goes below 2.5 px: 0.85 × 2.5 inside, 1.1 × 2.5 outside.
  const auto thin = build_trimap(half(100, 10, 50), src, 100, 10, 1);
  EXPECT_EQ(thin[5 * 100 + 48], 128);
  EXPECT_EQ(thin[5 * 100 + 47], 255);
  EXPECT_EQ(thin[5 * 100 + 51], 128);
  EXPECT_EQ(thin[5 * 100 + 52], 0);
}

TEST(CutoutPostfilter, IslandsAwayFromTheSelectionGo) {
  constexpr std::uint32_t w = 300, h = 110;
  std::vector<std::uint8_t> mask(std::size_t{w} * h, 0), alpha(mask.size(), 0);
  for (std::size_t i = 0; i < 30000; ++i) mask[i] = alpha[i] = 255;  // 100 rows: threshold 30
  const std::size_t speck = std::size_t{105} * w + 10, touching = std::size_t{100} * w + 200;
  for (std::size_t k = 0; k < 20; ++k) alpha[speck + k] = 255;
  for (std::size_t k = 0; k < 20; ++k) alpha[touching + k] = 255;  // joins the selected block
  auto kept = alpha;
  remove_islands(mask, kept, w, h);
  EXPECT_EQ(kept[speck], 0);
  EXPECT_EQ(kept[touching + 5], 255);
  // A faint haze with fewer than 16 strong pixels goes, however large.
  std::vector<std::uint8_t> none(std::size_t{w} * h, 0), haze(none.size(), 0);
  for (std::size_t i = 0; i < 5000; ++i) haze[i] = 100;
  haze[20000] = 255;
  remove_islands(none, haze, w, h);
  EXPECT_EQ(haze[10], 0);
}

TEST(CutoutPostfilter, GuidedBlendOnlyTouchesTheBand) {
  const auto src = solid(3, 100, {90, 90, 90, 255});
  std::vector<std::uint8_t> tri(300, 128), mask(300, 255), alpha(300, 77);
  postfilter_matte(src, tri, mask, alpha);  // 3 px wide: no blend; anchored: kept
  EXPECT_EQ(alpha, std::vector<std::uint8_t>(300, 77));
  // On flat colour the transfer is steep: a matte of 0.08 falls to 0, one of 0.93 rises to 1.
  const auto flat = solid(40, 40, {200, 200, 200, 255});
  std::vector<std::uint8_t> t2(1600, 128), m2(1600, 255), a2(1600, 0);
  for (std::size_t i = 0; i < 1600; ++i) a2[i] = (i % 40) < 20 ? 20 : 237;
  postfilter_matte(flat, t2, m2, a2);
  EXPECT_EQ(a2[20 * 40 + 2], 0);
  EXPECT_EQ(a2[20 * 40 + 37], 255);
}

TEST(CutoutCompose, AlphaAndDecontamination) {
  auto src = solid(2, 1, {10, 20, 30, 128});
  const std::uint8_t full[] = {255, 0};
  const auto plain = compose_cutout(src, full, false);
  EXPECT_EQ(std::vector<std::uint8_t>(plain.pixels.begin(), plain.pixels.end()),
            (std::vector<std::uint8_t>{10, 20, 30, 128, 0, 0, 0, 0}));
  // A red subject on green: the interior keeps its colour, a half-covered edge pixel loses the
  // green cast the background lent it.
  constexpr std::uint32_t w = 40, h = 20;
  imaging::RgbaImage im = solid(w, h, {0, 200, 0, 255});
  std::vector<std::uint8_t> mask(std::size_t{w} * h, 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < 20; ++x) {
      std::uint8_t* p = &im.pixels[(std::size_t{y} * w + x) * 4];
      p[0] = 200, p[1] = 0;
      mask[std::size_t{y} * w + x] = 255;
    }
  for (std::uint32_t y = 0; y < h; ++y) {
    std::uint8_t* p = &im.pixels[(std::size_t{y} * w + 20) * 4];
    p[0] = 100, p[1] = 100;  // half red, half green
    mask[std::size_t{y} * w + 20] = 128;
  }
  const auto out = compose_cutout(im, mask, true);
  const auto px = [&](std::uint32_t x) { return &out.pixels[(std::size_t{10} * w + x) * 4]; };
  EXPECT_EQ(px(5)[0], 200);
  EXPECT_EQ(px(5)[1], 0);
  EXPECT_GT(px(20)[0], 150);
  EXPECT_LT(px(20)[1], 40);
  EXPECT_EQ(px(20)[3], 128);
  EXPECT_EQ(px(30)[3], 0);
}

TEST(CutoutCompose, ErosionAndFill) {
  std::vector<std::uint8_t> flags(25, 1);
  flags[0] = 0;
  const auto eroded = erode_twice(flags, 5, 5);
  EXPECT_EQ(eroded[0], 0);
  EXPECT_EQ(eroded[2 * 5 + 2], 0);  // two steps from the hole
  EXPECT_EQ(eroded[4 * 5 + 4], 1);  // the border itself does not erode
  EXPECT_EQ(erode_twice(std::vector<std::uint8_t>{0, 1, 1, 1}, 2, 2), (std::vector<std::uint8_t>{0, 1, 1, 1}));
  std::vector<float> seeds(10 * 10 * 4, 0.0f);
  seeds[0] = 50, seeds[3] = 1;
  const auto filled = push_pull_fill(seeds, 10, 10);
  EXPECT_EQ(filled[(9 * 10 + 9) * 4], 50.0f);
  EXPECT_EQ(filled[(9 * 10 + 9) * 4 + 3], 1.0f);
  EXPECT_EQ(push_pull_fill(std::vector<float>(16, 0.0f), 2, 2)[3], 0.0f);  // nothing to reach
}

}  // namespace
}  // namespace velmora::cutout
