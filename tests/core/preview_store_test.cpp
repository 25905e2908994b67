/*
 * Exercises private preview folders, exclusive file creation and the store that keeps one current
 * preview, all on real files in a temporary folder. Modes and links are read with lstat, so a link
 * is judged itself and not by its target. In the store test a number from begin is later handed to
 * keep together with a finished file, and that number decides whether the file becomes current or
 * is deleted. Clearing or destroying the store removes matching files and leaves the user's own.
 */
#include "core/preview_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Process id and test name together make the folder unique, so tests running in parallel processes
// don't delete each other's files.
struct PreviewStoreTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("preview-store-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path write(const std::string& name, const std::string& text = "x") {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(dir / name) << text;
    return dir / name;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

bool is_wbg_name(std::string_view name) { return name.starts_with("wbg-") && name.ends_with(".png"); }

const std::vector<std::uint8_t> kBytes{'n', 'e', 'w'};

TEST_F(PreviewStoreTest, FolderIsPrivateAndRefusedWhenALinkOrAFile) {
  const char* old = std::getenv("XDG_CACHE_HOME");
  // Copied because the setenv below may invalidate the pointer from getenv; after that, old serves
  // just to tell whether the variable was set.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  const auto made = private_cache_dir(AppDirs("app.test"), "white-bg-preview");
  // Restored before the first ASSERT, which would leave the test early and let the changed
  // variable leak into later tests.
  old ? ::setenv("XDG_CACHE_HOME", saved.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(*made, dir / "cache" / "app.test" / "white-bg-preview");
  struct stat status {};
  ASSERT_EQ(::lstat(made->c_str(), &status), 0);
  // The mask 07777 takes in the setuid, setgid and sticky bits too, so 0700 means that none of
  // them is set.
  EXPECT_EQ(status.st_mode & 07777, 0700u);

  fs::create_directory(dir / "elsewhere");
  // The link leads to a real folder, so its refusal shows that the link itself is checked and not
  // what it points to.
  fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
  write("plain");
  for (const char* name : {"linked", "plain"}) {
    const auto refused = ensure_private_dir(dir / name);
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error(), (dir / name).string() + " is not a folder");
    // For a sentence that names the folder already: the system's text alone.
    EXPECT_EQ(make_private_dir_tree(dir / name).error(), "Not a directory") << name;
  }
  EXPECT_EQ(make_private_dir_tree(dir / "plain" / "below").error(), "Not a directory");
  ASSERT_TRUE(make_private_dir_tree(dir / "a" / "b" / "previews"));
  ASSERT_EQ(::lstat((dir / "a" / "b" / "previews").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  // Giving a folder to another user takes root, so the ownership checks are skipped in an ordinary
  // run.
  if (::geteuid() == 0) {
    fs::create_directory(dir / "theirs");
    ASSERT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
    EXPECT_EQ(ensure_private_dir(dir / "theirs").error(), (dir / "theirs").string() + " belongs to another user");
    EXPECT_EQ(make_private_dir_tree(dir / "theirs").error(), "Permission denied");
  }
}

TEST_F(PreviewStoreTest, NamesAreCreatedExclusivelyNeverThroughALink) {
  write("wbg-1.png", "left by an earlier run");
  write("target", "keep");
  fs::create_symlink(dir / "target", dir / "wbg-2.png");
  int n = 0;
  // The generator is asked again after each taken name: wbg-1 is a file, wbg-2 a link, and wbg-3
  // is free. The link's target must still read "keep" afterwards.
  const auto made = PreviewStore::create_file(
      dir, [&] { return "wbg-" + std::to_string(++n) + ".png"; }, kBytes);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(*made, dir / "wbg-3.png");
  EXPECT_EQ(read(*made), "new");
  EXPECT_EQ(read(dir / "wbg-1.png"), "left by an earlier run");
  EXPECT_EQ(read(dir / "target"), "keep");
  struct stat status {};
  ASSERT_EQ(::lstat(made->c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  const auto stuck = PreviewStore::create_file(
      dir, [] { return std::string("wbg-1.png"); }, kBytes);
  ASSERT_FALSE(stuck);  // a name that stays taken ends in the system's text, not in a loop
  EXPECT_EQ(stuck.error(), "File exists");

  const auto missing = PreviewStore::create_file(
      dir / "gone", [] { return std::string("wbg-1.png"); }, kBytes);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST_F(PreviewStoreTest, NewestRequestWinsAndClearingSweepsOnlyTheToolsFiles) {
  auto store = std::make_unique<PreviewStore>(is_wbg_name);
  store->set_folder(dir);
  // Declarators are initialised left to right, so older really does get its number first.
  const auto older = store->begin(), newer = store->begin();
  EXPECT_TRUE(store->keep(newer, write("wbg-2.png")));
  EXPECT_FALSE(store->keep(older, write("wbg-1.png")));  // finished late: dropped, its file deleted
  EXPECT_FALSE(fs::exists(dir / "wbg-1.png"));
  EXPECT_EQ(store->current(), dir / "wbg-2.png");
  EXPECT_TRUE(store->keep(store->begin(), write("wbg-3.png")));
  EXPECT_FALSE(fs::exists(dir / "wbg-2.png"));  // replaced

  // Taken before clear and handed in after it. No newer request has begun by then, so the clearing
  // alone must make it stale.
  const auto in_flight = store->begin();
  const auto stale = write("wbg-9.png");
  // Has the .png ending but not the wbg- start, so is_wbg_name rejects it and the sweep must pass
  // it by.
  const auto user_file = write("notes.png");
  write("outside-wbg.png");
  // The link's name does match, yet it must survive: a matching name alone is not enough to be
  // swept.
  fs::create_symlink(dir / "outside-wbg.png", dir / "wbg-link.png");
  store->clear();
  EXPECT_EQ(store->current(), std::nullopt);
  EXPECT_FALSE(fs::exists(dir / "wbg-3.png"));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(user_file));
  EXPECT_TRUE(fs::is_symlink(dir / "wbg-link.png"));
  EXPECT_FALSE(store->keep(in_flight, write("wbg-4.png")));  // asked for before the clearing

  // Destroying the store (the tool's state at close) clears too.
  EXPECT_TRUE(store->keep(store->begin(), write("wbg-5.png")));
  store.reset();
  EXPECT_FALSE(fs::exists(dir / "wbg-5.png"));
}

}  // namespace
}  // namespace velmora
