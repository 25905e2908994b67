// Subject detection's pure helpers, the model engine on a generated model, and the batch slot.
#include <gtest/gtest.h>

#include <cstring>

#include "../removebg/fixture_model.h"
#include "removebg/manager.h"
#include "subject/autocrop.h"
#include "subject/batch.h"
#include "subject/birefnet.h"
#include "subject/manager.h"
#include "subject/vision.h"

namespace velmora::subject {
namespace {

void expect_rect(const SubjectRect& r, double x, double y, double w, double h) {
  EXPECT_DOUBLE_EQ(r.x, x);
  EXPECT_DOUBLE_EQ(r.y, y);
  EXPECT_DOUBLE_EQ(r.width, w);
  EXPECT_DOUBLE_EQ(r.height, h);
}

TEST(SubjectVision, NormalisedRectsMoveTheOriginToTheTop) {
  expect_rect(vision_rect_to_pixels({0, 0, 1, 1}, 400, 300), 0, 0, 400, 300);
  expect_rect(vision_rect_to_pixels({0.25, 0.5, 0.5, 0.5}, 400, 300), 100, 0, 200, 150);  // touches the top
  expect_rect(vision_rect_to_pixels({0.1, 0, 0.2, 0.1}, 400, 300), 40, 270, 80, 30);
  // Sides are at least 1 and never reach past the image.
  expect_rect(vision_rect_to_pixels({1, 0, 0, 0}, 400, 300), 400, 300, 1, 1);
  expect_rect(vision_rect_to_pixels({0.9, 0.2, 0.5, 0.2}, 400, 300), 360, 180, 40, 60);
}

TEST(SubjectVision, MaskStatisticsOverAStridedFloatBuffer) {
  // 4 × 3 mask, rows 20 bytes apart (4 bytes of padding holding a value that must not count).
  constexpr std::size_t stride = 20;
  std::vector<std::uint8_t> buf(stride * 3, 0);
  auto put = [&](std::uint32_t x, std::uint32_t y, float v) { std::memcpy(&buf[y * stride + x * 4], &v, 4); };
  for (std::uint32_t y = 0; y < 3; ++y) put(4, y, 1.0f);  // padding
  put(1, 1, 1.0f);
  put(2, 1, 0.5f);
  put(2, 2, 2.0f);   // weight capped at 1
  put(0, 0, 0.49f);  // below the threshold
  put(3, 0, NAN);
  const FloatMaskView view{buf.data(), 4, 3, stride};
  const auto s = mask_buffer_stats(view, 400, 300);
  ASSERT_TRUE(s);
  expect_rect(s->bounds, 100, 100, 200, 200);
  EXPECT_DOUBLE_EQ(s->coverage, 3.0 / 12);
  EXPECT_DOUBLE_EQ(s->centroid.x, (1.5 * 1 + 2.5 * 0.5 + 2.5 * 1) / 2.5 * 100);
  EXPECT_DOUBLE_EQ(s->centroid.y, (1.5 * 1 + 1.5 * 0.5 + 2.5 * 1) / 2.5 * 100);

  EXPECT_FALSE(mask_buffer_stats({buf.data(), 4, 3, 12}, 400, 300));  // rows shorter than the width
  EXPECT_FALSE(mask_buffer_stats({nullptr, 4, 3, stride}, 400, 300));
  EXPECT_FALSE(mask_buffer_stats({buf.data(), 0, 3, stride}, 400, 300));
  std::vector<std::uint8_t> empty(stride * 3, 0);
  EXPECT_FALSE(mask_buffer_stats({empty.data(), 4, 3, stride}, 400, 300));
}

imaging::RgbaImage opaque(std::uint32_t w, std::uint32_t h) {
  imaging::RgbaImage im;
  im.width = w, im.height = h;
  im.pixels.assign(std::size_t{w} * h * 4, 0);
  for (std::size_t i = 3; i < im.pixels.size(); i += 4) im.pixels[i] = 255;
  return im;
}

TEST(SubjectVision, DownscaleKeepsTheAspect) {
  const std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t> cases[] = {
      {4000, 3000, 1024, 768}, {3000, 4000, 768, 1024}, {5000, 2, 1024, 1}, {800, 600, 800, 600}};
  for (auto [w, h, ew, eh] : cases) {
    const auto small = downscale_for_detection(opaque(w, h), 1024);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, ew) << w;
    EXPECT_EQ(small->height, eh) << w;
  }
}

TEST(SubjectBirefnet, RectangleIsScaledBackToTheSource) {
  test::TestApp app;
  const auto model = test::install_birefnet(app);
  removebg::RemoveBgManager remove_bg;
  // 2048 × 1536 black, cut out at 1024 × 768: the fixture's mask is 31 everywhere, above the
  // engine's threshold of 24, so the whole small image is the subject; scaled back by 2 it covers
  // the source, with the confidence of a near-full cutout.
  auto im = opaque(2048, 1536);
  auto found = detect_with_birefnet(im, remove_bg, model);
  ASSERT_TRUE(found) << found.error();
  ASSERT_TRUE(*found);
  expect_rect((*found)->subject, 0, 0, 2048, 1536);
  EXPECT_DOUBLE_EQ((*found)->confidence, 0.65);
  EXPECT_NEAR((*found)->centroid.x, 1024, 1e-6);

  ModelPaths paths{model};
  auto d = detect_subject_rgba(opaque(64, 48), AutoCropEngine::Auto, remove_bg, paths);
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->source, SubjectSource::Birefnet);
  EXPECT_TRUE(d->faces.empty());
  auto none = detect_subject_rgba(opaque(64, 48), AutoCropEngine::Birefnet, remove_bg, {});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "MODEL_REQUIRED:remove-bg-birefnet-lite-fp16");
}

TEST(SubjectBatch, ANewBatchSupersedesTheRunningOne) {
  SubjectDetectManager manager;
  EXPECT_FALSE(manager.cancel());
  auto first = std::make_optional(manager.begin_batch());
  auto second = manager.begin_batch();
  EXPECT_TRUE(is_cancelled(first->flag()));
  EXPECT_FALSE(is_cancelled(second.flag()));
  first.reset();                   // the older guard leaves the newer batch's slot alone
  EXPECT_TRUE(manager.cancel());   // so the newer batch can still be cancelled
  EXPECT_TRUE(is_cancelled(second.flag()));
}

TEST(SubjectCache, KeepsTheNewest256AndRefreshesAHit) {
  SubjectDetectManager manager;
  auto key = [](int i) { return CacheKey{"/p/" + std::to_string(i), 1, std::nullopt}; };
  SubjectDetection d;
  for (int i = 0; i < 256; ++i) manager.store(key(i), d);
  ASSERT_TRUE(manager.lookup(key(0)));  // a hit moves to the newest end
  manager.store(key(256), d);           // so the oldest is now 1
  EXPECT_TRUE(manager.lookup(key(0)));
  EXPECT_FALSE(manager.lookup(key(1)));
  EXPECT_TRUE(manager.lookup(key(256))->cached);
  EXPECT_FALSE(manager.lookup(CacheKey{"/p/0", 1, AutoCropEngine::Auto}));  // "auto" is its own key
  manager.invalidate();
  EXPECT_FALSE(manager.lookup(key(0)));
}

TEST(SubjectBatch, WorkerCount) {
  EXPECT_EQ(detect_worker_count(AutoCropEngine::Auto, false, 8), 1u);
  EXPECT_EQ(detect_worker_count(AutoCropEngine::Birefnet, true, 8), 1u);
  EXPECT_EQ(detect_worker_count(std::nullopt, true, 8), 3u);
  EXPECT_EQ(detect_worker_count(AutoCropEngine::Auto, true, 4), 2u);
  EXPECT_EQ(detect_worker_count(AutoCropEngine::Auto, true, 0), 2u);
}

}  // namespace
}  // namespace velmora::subject
