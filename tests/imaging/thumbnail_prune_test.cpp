/*
 * Checks that pruning a thumbnail folder keeps the newest files by modification time and treats
 * subfolders and temporary files apart. Both tests fill a temporary folder, set old times through
 * make_file, prune, and look at what is left on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <fstream>

#include "imaging/thumbnail_prune.h"
#include "support/test_app.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

void make_file(const fs::path& p, std::int64_t mtime_seconds) {
  // The unnamed stream closes at the end of this statement, so its write cannot replace the time
  // set afterwards.
  std::ofstream(p) << "x";
  struct utimbuf t {static_cast<time_t>(mtime_seconds), static_cast<time_t>(mtime_seconds)};
  ::utime(p.c_str(), &t);
}

std::size_t count_files(const fs::path& dir) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file();
  return n;
}

TEST(ThumbnailPrune, KeepsTheNewestFilesAndLeavesFoldersAlone) {
  TempDir tmp;
  const auto dir = tmp.path() / "thumbnails";
  fs::create_directories(dir / "sub");
  make_file(dir / "sub" / "inside.jpg", 10);
  // File i is i seconds newer than file 0, so a limit of 600 removes the oldest 50, from 0 to 49.
  for (int i = 0; i < 650; ++i) make_file(dir / (std::to_string(i) + ".jpg"), 1'000'000 + i);
  imaging::imageio::prune_thumbnail_cache(dir, 600);
  EXPECT_EQ(count_files(dir), 600u);
  EXPECT_FALSE(fs::exists(dir / "49.jpg"));
  EXPECT_TRUE(fs::exists(dir / "50.jpg"));
  EXPECT_TRUE(fs::exists(dir / "sub" / "inside.jpg"));

  imaging::imageio::prune_thumbnail_cache(dir, 600);  // at the limit: untouched
  EXPECT_EQ(count_files(dir), 600u);
  // A folder that does not exist must simply be tolerated.
  imaging::imageio::prune_thumbnail_cache(tmp.path() / "missing", 600);
}

TEST(ThumbnailPrune, LeavesATemporaryFileBeingWritten) {
  TempDir tmp;
  make_file(tmp.path() / "a.jpg", 2'000'000);
  make_file(tmp.path() / "b.jpg", 2'000'001);
  std::ofstream(tmp.path() / ".0123456789abcdef01234567.1.tmp") << "partial";  // written just now
  make_file(tmp.path() / ".aaaaaaaaaaaaaaaaaaaaaaaa.2.tmp", 1'000);          // a crash's leftover
  // With room for one file b.jpg still stays, so the fresh temporary file does not use up the
  // limit.
  imaging::imageio::prune_thumbnail_cache(tmp.path(), 1);
  EXPECT_TRUE(fs::exists(tmp.path() / ".0123456789abcdef01234567.1.tmp"));
  EXPECT_FALSE(fs::exists(tmp.path() / ".aaaaaaaaaaaaaaaaaaaaaaaa.2.tmp"));
  EXPECT_FALSE(fs::exists(tmp.path() / "a.jpg"));
  EXPECT_TRUE(fs::exists(tmp.path() / "b.jpg"));
}

}  // namespace
}  // namespace velmora::test
