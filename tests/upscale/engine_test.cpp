// The tile engine on the generated nearest-neighbour model (every source pixel becomes a 4 × 4
// block), through the pipeline's entry: exact 4×, the 2× road, alpha and the colour fill, cancel
// between tiles, a model of the wrong scale, and the manager's one-batch slot and cached session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "support/fixture_models.h"
#include "upscale/upscale.h"

namespace velmora::test {
namespace {

using upscale::UpscaleManager;
using upscale::UpscaleScale;

const char* const kModelFile = "4x-nomoswebphoto-realplksr-fp16.onnx";

// Opaque, every pixel different from its neighbours (so a misplaced tile shows), or a smooth ramp.
imaging::RgbaImage pattern(std::uint32_t w, std::uint32_t h, bool smooth = false) {
  auto im = imaging::RgbaImage::uninitialised(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &im.pixels[(std::size_t{y} * w + x) * 4];
      if (smooth) p[0] = std::uint8_t((x + y) / 4), p[1] = std::uint8_t(x / 3), p[2] = std::uint8_t(200 - y / 4);
      else p[0] = std::uint8_t(x * 7 + y), p[1] = std::uint8_t(y * 13 + x / 3), p[2] = std::uint8_t((x ^ y) * 5);
      p[3] = 255;
    }
  return im;
}

const std::uint8_t* px(const imaging::RgbaImage& im, std::uint32_t x, std::uint32_t y) {
  return &im.pixels[(std::size_t{y} * im.width + x) * 4];
}

Cancellable<upscale::UpscaledImage> run(UpscaleManager& m, const imaging::RgbaImage& src, UpscaleScale scale,
                                        const CancelFlag& cancel = {}, const upscale::TileProgress& progress = {},
                                        const char* model = kModelFile) {
  return upscale::upscale_rgba(m, fixture_model(model), std::nullopt, src, scale, cancel, progress);
}

TEST(UpscaleEngine, FourTimesEqualsNearestNeighbourAcrossTiles) {
  UpscaleManager manager;
  const auto src = pattern(600, 300);  // 3 × 2 tiles, the last column and row narrower
  auto out = run(manager, src, UpscaleScale::X4);
  ASSERT_TRUE(out) << stop_text(out.error());
  EXPECT_EQ(out->provider, "CPU");
  ASSERT_EQ(out->image.width, 2400u);
  ASSERT_EQ(out->image.height, 1200u);
  std::size_t wrong = 0;
  for (std::uint32_t y = 0; y < 1200; ++y)
    for (std::uint32_t x = 0; x < 2400; ++x) wrong += std::memcmp(px(out->image, x, y), px(src, x / 4, y / 4), 4) != 0;
  EXPECT_EQ(wrong, 0u);
  ASSERT_TRUE(run(manager, pattern(20, 10), UpscaleScale::X4));
  EXPECT_EQ(manager.sessions_built(), 1u);  // the second image reused the session
}

TEST(UpscaleEngine, TwoTimesIsTheFourTimesResultHalved) {
  UpscaleManager manager;
  const auto src = pattern(300, 280, true);
  auto out = run(manager, src, UpscaleScale::X2);
  ASSERT_TRUE(out) << stop_text(out.error());
  ASSERT_EQ(out->image.width, 600u);
  ASSERT_EQ(out->image.height, 560u);
  int worst = 0;
  for (std::uint32_t y = 0; y < 560; ++y)
    for (std::uint32_t x = 0; x < 600; ++x)
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(px(out->image, x, y)[c] - px(src, x / 2, y / 2)[c]));
  EXPECT_LE(worst, 2);  // a smooth ramp halves back to itself, tile seams included
}

TEST(UpscaleEngine, AlphaIsResampledApartAndHiddenColoursAreFilledWithinReach) {
  UpscaleManager manager;
  // Ten visible orange columns, then transparent black: columns 10..13 lie within four pixels of
  // the orange, column 14 and on beyond it.
  auto src = imaging::RgbaImage::uninitialised(40, 8);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 40; ++x) {
      std::uint8_t* p = &src.pixels[(std::size_t{y} * 40 + x) * 4];
      const bool visible = x < 10;
      p[0] = visible ? 200 : 0, p[1] = visible ? 100 : 0, p[2] = visible ? 50 : 0, p[3] = visible ? 255 : 0;
    }
  auto out = run(manager, src, UpscaleScale::X4);
  ASSERT_TRUE(out) << stop_text(out.error());
  EXPECT_EQ(px(out->image, 8, 16)[3], 255);
  EXPECT_EQ(px(out->image, 120, 16)[3], 0);
  EXPECT_EQ(px(out->image, 13 * 4 + 1, 16)[0], 200);  // filled in the fourth pass
  EXPECT_EQ(px(out->image, 13 * 4 + 1, 16)[2], 50);
  EXPECT_EQ(px(out->image, 14 * 4 + 1, 16)[0], 0);  // out of reach: kept as stored

  // One pixel of alpha 254 is enough for the image to have alpha.
  auto almost = pattern(16, 16);
  almost.pixels[3] = 254;
  out = run(manager, almost, UpscaleScale::X4);
  ASSERT_TRUE(out);
  EXPECT_LT(px(out->image, 0, 0)[3], 255);
  EXPECT_EQ(px(out->image, 60, 60)[3], 255);
}

TEST(UpscaleEngine, CancelStopsBeforeTheNextTile) {
  UpscaleManager manager;
  const auto cancel = make_cancel_flag();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  auto out = run(manager, pattern(600, 300), UpscaleScale::X4, cancel, [&](std::uint64_t done, std::uint64_t total) {
    calls.emplace_back(done, total);
    if (done == 2) cancel->store(true);
  });
  ASSERT_FALSE(out);
  EXPECT_TRUE(was_cancelled(out.error()));
  EXPECT_EQ(calls, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 6}, {1, 6}, {2, 6}}));
}

TEST(UpscaleEngine, RefusedModelsAndImages) {
  UpscaleManager manager;
  auto wrong = run(manager, pattern(256, 256), UpscaleScale::X4, {}, {}, "upscale-output-2x.onnx");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(stop_text(wrong.error()), "unexpected model output shape [1, 3, 512, 512] (expected [1, 3, 1024, 1024])");
  auto big = run(manager, pattern(5000, 5000), UpscaleScale::X4);
  ASSERT_FALSE(big);
  EXPECT_EQ(stop_text(big.error()), "upscaled image (20000x20000) exceeds the 100 MP safety limit; try 2x instead");
  auto missing =
      upscale::upscale_rgba(manager, "/nonexistent/model.onnx", std::nullopt, pattern(4, 4), UpscaleScale::X4, {}, {});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(stop_text(missing.error()).starts_with("cannot load AI model /nonexistent/model.onnx: "))
      << stop_text(missing.error());
}

TEST(UpscaleManager, OneBatchAtATime) {
  UpscaleManager manager;
  EXPECT_FALSE(manager.cancel());
  {
    auto first = manager.begin_run();
    ASSERT_TRUE(first);
    auto second = manager.begin_run();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "An upscale batch is already running");
    EXPECT_TRUE(manager.cancel());
    EXPECT_TRUE(is_cancelled(first->flag()));
    EXPECT_FALSE(manager.evict_if_idle(std::chrono::seconds(0)));  // never during a batch
  }
  auto again = manager.begin_run();
  ASSERT_TRUE(again);
  EXPECT_FALSE(is_cancelled(again->flag()));
}

}  // namespace
}  // namespace velmora::test
