// The cutout service on generated models: the mask a known model gives, session reuse and
// rebuild, idle eviction, refused output shapes, and the one-batch run slot.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "fixture_model.h"
#include "removebg/manager.h"

namespace velmora::test {
namespace {

using removebg::RemoveBgManager;

// A white square (x, y, side) on opaque black.
imaging::RgbaImage square_on_black(std::uint32_t w, std::uint32_t h, std::uint32_t x0, std::uint32_t y0,
                                   std::uint32_t side) {
  imaging::RgbaImage im;
  im.width = w, im.height = h;
  im.pixels.resize(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // Pixels are stored row by row, four bytes each. Widening y first keeps the product from
      // wrapping in 32 bits.
      std::uint8_t* p = &im.pixels[(std::size_t{y} * w + x) * 4];
      // The far edges are exclusive: x0 = 2 with side 4 covers columns 2 to 5.
      const bool in = x >= x0 && x < x0 + side && y >= y0 && y < y0 + side;
      p[0] = p[1] = p[2] = in ? 255 : 0;
      p[3] = 255;
    }
  return im;
}

// Alpha is the fourth byte of a pixel, hence the + 3.
std::uint8_t alpha_at(const imaging::RgbaImage& im, std::uint32_t x, std::uint32_t y) {
  return im.pixels[(std::size_t{y} * im.width + x) * 4 + 3];
}

TEST(RemoveBgManager, BrightSquareOnBlackGivesAPredictableMask) {
  TestApp app;
  const auto model = install_birefnet(app);
  RemoveBgManager manager;
  for (auto [w, h] : {std::pair{1024u, 1024u}, {300u, 200u}}) {
    // For 300 × 200 the square starts at (75, 50) with side 100. The first probe is at (125, 100),
    // its centre, and the second at (2, 2), deep in the black. Both lie away from the edges, where
    // resizing blends mask values.
    const auto src = square_on_black(w, h, w / 4, h / 4, h / 2);
    auto cut = manager.cutout_rgba(model, src);
    ASSERT_TRUE(cut) << cut.error();
    EXPECT_EQ(cut->provider, "CPU");
    ASSERT_EQ(cut->image.width, w);
    EXPECT_EQ(alpha_at(cut->image, w / 4 + h / 4, h / 2), kWhiteAlpha) << w;
    EXPECT_EQ(alpha_at(cut->image, 2, 2), kBlackAlpha) << w;
    EXPECT_EQ(cut->image.pixels[((h / 2) * w + w / 4 + h / 4) * 4], 255);  // the source's colour
  }
  EXPECT_EQ(manager.sessions_built(), 1u);  // one session served both sizes
}

TEST(RemoveBgManager, SessionIsRebuiltWhenTheModelFileChangesAndDroppedWhenIdle) {
  TestApp app;
  const auto model = install_birefnet(app);
  RemoveBgManager manager;
  const auto src = square_on_black(8, 8, 2, 2, 4);
  ASSERT_TRUE(manager.cutout_rgba(model, src));
  ASSERT_TRUE(manager.cutout_rgba(model, src));
  EXPECT_EQ(manager.sessions_built(), 1u);
  // Sets the file's times to 1000 seconds after the epoch and leaves its bytes alone, so a changed
  // modification time is enough to force a rebuild.
  struct utimbuf times {1000, 1000};
  ASSERT_EQ(::utime(model.c_str(), &times), 0);
  ASSERT_TRUE(manager.cutout_rgba(model, src));
  EXPECT_EQ(manager.sessions_built(), 2u);

  {
    // The run holds the slot until the end of this block, so the evictions below happen with no
    // batch active.
    auto run = manager.begin_run();
    ASSERT_TRUE(run);
    EXPECT_FALSE(manager.evict_if_idle(std::chrono::seconds(0)));  // never during a batch
  }
  // The session was used moments ago, so an hour's limit keeps it while a limit of zero drops it.
  EXPECT_FALSE(manager.evict_if_idle(std::chrono::hours(1)));
  EXPECT_TRUE(manager.evict_if_idle(std::chrono::seconds(0)));
  EXPECT_FALSE(manager.evict_if_idle(std::chrono::seconds(0)));  // the last use went with it
  ASSERT_TRUE(manager.cutout_rgba(model, src));
  EXPECT_EQ(manager.sessions_built(), 3u);
  // Invalidating drops the session at once, so the eviction that follows finds nothing to remove.
  manager.invalidate_session();
  EXPECT_FALSE(manager.evict_if_idle(std::chrono::seconds(0)));
}

TEST(RemoveBgManager, OutputShapes) {
  // A null error marks a model that must work.
  const std::pair<const char*, const char*> cases[] = {
      {"birefnet-output-512.onnx", "unexpected model output shape [1, 1, 512, 512] (expected [1, 1, 1024, 1024])"},
      {"birefnet-output-empty.onnx", "unexpected model output shape [0, 1, 1024, 1024] (expected [1, 1, 1024, 1024])"},
      {"birefnet-output-batch2.onnx", nullptr},  // the first of two maps is the mask
  };
  const auto src = square_on_black(64, 64, 16, 16, 32);
  for (auto [file, error] : cases) {
    // Every model is installed under the same file name, so each case gets a fresh application
    // folder and manager.
    TestApp app;
    RemoveBgManager manager;
    auto cut = manager.cutout_rgba(install_birefnet(app, file), src);
    if (error) {
      ASSERT_FALSE(cut) << file;
      EXPECT_EQ(cut.error(), error);
    } else {
      ASSERT_TRUE(cut) << cut.error();
      EXPECT_EQ(alpha_at(cut->image, 32, 32), kWhiteAlpha);
    }
  }
  RemoveBgManager manager;
  auto missing = manager.cutout_rgba("/nonexistent/model.onnx", src);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("cannot load AI model /nonexistent/model.onnx: ")) << missing.error();
}

TEST(RemoveBgManager, OneBatchAtATime) {
  RemoveBgManager manager;
  // With no batch running there is nothing to cancel, and the answer is false.
  EXPECT_FALSE(manager.cancel());
  {
    auto first = manager.begin_run();
    ASSERT_TRUE(first);
    auto second = manager.begin_run();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "A background removal batch is already running");
    // Cancelling goes through the manager but must reach the flag held by the running batch. The
    // refused second attempt must not have disturbed it.
    EXPECT_TRUE(manager.cancel());
    EXPECT_TRUE(is_cancelled(first->flag()));
  }
  // The first run ended with the block above, which freed the slot.
  auto again = manager.begin_run();
  ASSERT_TRUE(again);
  EXPECT_FALSE(is_cancelled(again->flag()));  // a new batch gets a new flag
}

}  // namespace
}  // namespace velmora::test
