// The prepared cut-outs: keyed by path components, flag and modification time, the 17th evicting
// the oldest with its preview, clearing and invalidating; and the one-batch run slot.
#include "whitebg/manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_app.h"

namespace velmora::test {
namespace {

using whitebg::PreparedAsset;
using whitebg::WhiteBgManager;

PreparedAsset asset(const std::string& path, std::optional<std::filesystem::path> preview, std::int64_t mtime = 1) {
  PreparedAsset a;
  a.source_path = path;
  a.preview_path = std::move(preview);
  a.modified_ns = mtime;
  a.foreground = std::make_shared<const imaging::RgbaImage>();
  return a;
}

std::filesystem::path touch(const std::filesystem::path& p) {
  std::ofstream(p) << "png";
  return p;
}

TEST(WhiteBgManager, CacheKeysEvictionAndPreviews) {
  TempDir dir;
  WhiteBgManager m;
  m.store_prepared(asset("/photos//a.png/", touch(dir.path() / "p0.png")));
  EXPECT_TRUE(m.lookup("/photos/a.png", 1, true));
  EXPECT_FALSE(m.lookup("/photos/a.png", 1, false));  // the flag is part of the key
  EXPECT_FALSE(m.lookup("/photos/a.png", 2, true));   // a changed file is prepared afresh
  for (int i = 1; i <= 16; ++i) {
    const std::string n = std::to_string(i);
    m.store_prepared(asset(std::string("/photos/").append(n).append(".png"), touch(dir.path() / ("p" + n + ".png"))));
  }
  EXPECT_EQ(m.cached_count(), 16u);
  EXPECT_FALSE(m.lookup("/photos/a.png", 1, true));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "p0.png"));  // the evicted entry's preview went with it
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "p1.png"));
  // Storing again under a key that is there replaces it and evicts nothing.
  m.store_prepared(asset("/photos/1.png", std::nullopt, 5));
  EXPECT_EQ(m.cached_count(), 16u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "p2.png"));

  m.record_preview_file(dir.path() / "p2.png");
  m.clear_preview_files();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "p2.png"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "p3.png"));  // never recorded: not ours to delete
  const auto kept = m.lookup("/photos/3.png", 1, true);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->preview_path);  // the entry stays, without its preview
  m.invalidate_cache();
  EXPECT_EQ(m.cached_count(), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "p4.png"));
}

TEST(WhiteBgManager, OneBatchAtATime) {
  WhiteBgManager m;
  EXPECT_FALSE(m.cancel());
  {
    auto first = m.begin_run();
    ASSERT_TRUE(first);
    auto second = m.begin_run();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "A white-background batch is already running");
    EXPECT_TRUE(m.cancel());
    EXPECT_TRUE(is_cancelled(first->flag()));
  }
  EXPECT_FALSE(m.cancel());
  EXPECT_TRUE(m.begin_run());
}

}  // namespace
}  // namespace velmora::test
