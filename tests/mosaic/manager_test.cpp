/*
 * Exercises the face manager's result cache, its lazily built session and its cancellable batches,
 * using small flat images in a temporary directory. Detection by path fills the cache and builds
 * the session when one is needed; idle eviction drops the session again, and sessions_built shows
 * how often that cost was paid. Batches are registered through a guard whose flag is raised by a
 * newer batch or by cancel_detect, and run_detect_batch reads that flag while it works through its
 * paths.
 */
#include "mosaic/manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "imaging/encode.h"
#include "mosaic/mosaic.h"

namespace velmora::mosaic {
namespace {

namespace fs = std::filesystem;

fs::path write_png(const fs::path& dir, const std::string& name, std::uint8_t shade) {
  imaging::RgbaImage img{64, 48, imaging::PixelBytes(64 * 48 * 4, shade)};
  const auto png = imaging::encode_png_bytes(img);
  const fs::path path = dir / name;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before a test reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
  return path;
}

class FaceManager : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("mosaic-manager-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FaceManager, CachesPerFileTimeAndRecallAndEvictsTheIdleSession) {
  FaceMosaicManager manager;
  EXPECT_FALSE(manager.evict_if_idle(std::chrono::seconds(0)));  // nothing ran yet
  const auto path = write_png(dir_, "plain.png", 90);
  auto first = manager.detect_faces_for_path(path.string(), false);
  ASSERT_TRUE(first) << first.error();
  EXPECT_FALSE(first->cached);
  EXPECT_TRUE(first->faces.empty());
  // The extra "." spells the same file differently, so a hit shows that the cache does not key on
  // the raw text of the path.
  auto again = manager.detect_faces_for_path((dir_ / "." / "plain.png").string(), false);
  EXPECT_TRUE(again->cached);
  // A cached answer reports the time of the original detection, not of the lookup.
  EXPECT_EQ(again->elapsed_ms, first->elapsed_ms);
  EXPECT_FALSE(manager.detect_faces_for_path(path.string(), true)->cached);
  // Only the time changes, not the contents, and that alone must cause a new detection.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
  EXPECT_FALSE(manager.detect_faces_for_path(path.string(), false)->cached);
  // Three real detections have run by now, and they shared one session.
  EXPECT_EQ(manager.sessions_built(), 1u);

  EXPECT_FALSE(manager.evict_if_idle(std::chrono::hours(1)));
  EXPECT_TRUE(manager.evict_if_idle(std::chrono::seconds(0)));
  EXPECT_FALSE(manager.evict_if_idle(std::chrono::seconds(0)));
  // A new file is needed here: a path already in the cache could be answered without building a
  // session.
  ASSERT_TRUE(manager.detect_faces_for_path(write_png(dir_, "other.png", 30).string(), false));
  EXPECT_EQ(manager.sessions_built(), 2u);

  auto missing = manager.detect_faces_for_path((dir_ / "missing.png").string(), false);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("cannot read "));
}

TEST_F(FaceManager, ANewDetectionBatchStopsTheRunningOne) {
  FaceMosaicManager manager;
  EXPECT_FALSE(manager.cancel_detect());
  auto first = manager.begin_detect_batch();
  {
    auto second = manager.begin_detect_batch();
    EXPECT_TRUE(is_cancelled(first.flag()));
    EXPECT_FALSE(is_cancelled(second.flag()));
    EXPECT_FALSE(manager.evict_if_idle(std::chrono::seconds(0)));  // a batch is registered
    EXPECT_TRUE(manager.cancel_detect());
    EXPECT_TRUE(is_cancelled(second.flag()));
  }
  // The second guard has left its scope, and the first, though still alive, was replaced, so no
  // batch remains to cancel.
  EXPECT_FALSE(manager.cancel_detect());
}

TEST_F(FaceManager, TheDetectionBatchReportsInOrderAndACancelStopsEveryLaterPath) {
  FaceMosaicManager manager;
  std::vector<std::string> paths;
  for (const char* name : {"p0.png", "p1.png", "p2.png", "p3.png"})
    paths.push_back(write_png(dir_, name, static_cast<std::uint8_t>(40 + paths.size())).string());
  // The order is now p0, missing, p1, p2, p3, so index 2 is p1 and the cancel hits p2 and p3.
  paths.insert(paths.begin() + 1, (dir_ / "missing.png").string());
  auto guard = manager.begin_detect_batch();
  std::vector<std::size_t> order;
  const auto items = run_detect_batch(paths, false, manager, guard.flag(), [&](const FaceDetectBatchItem& item) {
    order.push_back(item.index);
    if (item.index == 2) manager.cancel_detect();  // the later paths may have been read already
  });
  // Cancelled paths are reported through the callback too, so a listener hears of all five.
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  ASSERT_EQ(items.size(), 5u);
  EXPECT_TRUE(items[0].detection && !items[0].detection->cached);
  ASSERT_TRUE(items[1].error);
  EXPECT_TRUE(items[1].error->starts_with("cannot read "));
  // The cancel comes from inside this item's own report, after its detection was made, so the
  // result is kept.
  EXPECT_TRUE(items[2].detection);
  for (std::size_t i : {3u, 4u}) {
    EXPECT_TRUE(items[i].cancelled) << i;
    EXPECT_FALSE(items[i].detection || items[i].error) << i;
    EXPECT_EQ(items[i].path, paths[i]);
  }
  // A batch after it finds the detections made and detects what was cancelled.
  auto again = manager.begin_detect_batch();
  const auto second = run_detect_batch(paths, false, manager, again.flag(), nullptr);
  EXPECT_TRUE(second[2].detection->cached);
  EXPECT_FALSE(second[4].detection->cached);
}

}  // namespace
}  // namespace velmora::mosaic
