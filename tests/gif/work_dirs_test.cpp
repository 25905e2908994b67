/*
 * These tests steer the folder lookup through TMPDIR, XDG_CACHE_HOME and HOME, then check the path
 * chosen and its permissions. Env points the variables into a scratch folder; being declared after
 * it, Env is destroyed first and restores them while the folder object still exists. The second
 * test takes one path through several refused states until it is accepted.
 */
#include "gif/work_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gif/gif_files.h"

namespace velmora::gif {
namespace {

namespace fs = std::filesystem;

// Environment variables set for one test and put back after it.
class Env {
 public:
  // The old value is copied before the change, because setenv may invalidate the pointer getenv
  // returned. A null value unsets the variable.
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~Env() {
    // Undoing in reverse lets the oldest value win when a variable was set twice, as
    // XDG_CACHE_HOME is below.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      it->second ? ::setenv(it->first.c_str(), it->second->c_str(), 1) : ::unsetenv(it->first.c_str());
  }

 private:
  // An empty optional means the variable was unset, which differs from being set to an empty
  // string.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Reads the entry itself, not a link's target, and drops the file type bits so the result compares
// directly with 0700.
mode_t mode_of(const fs::path& p) {
  struct stat s {};
  ::lstat(p.c_str(), &s);
  return s.st_mode & 07777;
}

TEST(GifWorkDirs, UnderTheCacheOrInAPrivateTemporaryFolder) {
  test::GifScratch scratch("velmora-gif-dirs");
  Env env;
  env.set("TMPDIR", scratch.dir.c_str());
  env.set("XDG_CACHE_HOME", (scratch.dir / "cache").c_str());
  const auto cached = gif_preview_dir(AppDirs());
  ASSERT_TRUE(cached) << cached.error();
  EXPECT_EQ(*cached, scratch.dir / "cache" / kBundleIdentifier / "gif-preview");
  EXPECT_EQ(mode_of(*cached), 0700u);

  // With neither variable there is no cache location, so the lookup falls back to TMPDIR. For user
  // id 1000 that gives velmora-1000/gif-tmp.
  env.set("XDG_CACHE_HOME", nullptr);
  env.set("HOME", nullptr);
  const auto base = scratch.dir / ("velmora-" + std::to_string(::geteuid()));
  const auto fallback = gif_work_dir(AppDirs());
  ASSERT_TRUE(fallback) << fallback.error();
  EXPECT_EQ(*fallback, base / "gif-tmp");
  EXPECT_EQ(mode_of(base), 0700u);
}

TEST(GifWorkDirs, RefusesATemporaryFolderThatIsNotPrivate) {
  test::GifScratch scratch("velmora-gif-dirs");
  Env env;
  env.set("TMPDIR", scratch.dir.c_str());
  const auto dir = scratch.dir / ("velmora-gif-tmp-" + std::to_string(::geteuid()));

  fs::create_directory(scratch.dir / "elsewhere");
  fs::create_directory_symlink(scratch.dir / "elsewhere", dir);
  // The link leads to a real folder and is still refused, so the check looks at the link itself.
  EXPECT_NE(private_temp_dir("velmora-gif-tmp").error().find("is not a folder"), std::string::npos);
  // Removes just the link, freeing the name for the real folder created next.
  fs::remove(dir);

  fs::create_directory(dir);
  ::chmod(dir.c_str(), 0777);
  EXPECT_NE(private_temp_dir("velmora-gif-tmp").error().find("is open to other users"), std::string::npos);
  // Only root can give a folder away. The mode returns to 0700 first, so ownership alone is left
  // to cause the refusal, and the owner is restored for the final check.
  if (::geteuid() == 0) {
    ::chmod(dir.c_str(), 0700);
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    EXPECT_NE(private_temp_dir("velmora-gif-tmp").error().find("belongs to another user"), std::string::npos);
    ASSERT_EQ(::chown(dir.c_str(), 0, 0), 0);
  }
  ::chmod(dir.c_str(), 0700);
  EXPECT_EQ(private_temp_dir("velmora-gif-tmp"), dir);
}

}  // namespace
}  // namespace velmora::gif
