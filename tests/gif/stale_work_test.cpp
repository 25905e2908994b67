/*
 * A folder is filled with names that carry process ids, swept once, and its remaining entries are
 * compared with the exact list of survivors. The ids come from a child that has already ended,
 * from the parent process and from the test itself, so both dead and live owners are covered. A
 * second folder, reachable only through symbolic links, shows whether the sweep reached beyond its
 * own.
 */
#include "gif/stale_work.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "gif/gif_files.h"

namespace velmora::gif {
namespace {

namespace fs = std::filesystem;

// The pid of a process that has ended and been reaped.
pid_t dead_pid() {
  // The child leaves through _exit so that it runs no exit handlers and flushes no output buffers
  // copied from the test. The wait is needed because an unreaped child still occupies its process
  // id.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Lists one level, naming links rather than their targets, and sorts because directory iteration
// has no fixed order.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Work files of a process killed mid-job go; what a running process owns, other names, and
// whatever a symbolic link leads to stay.
TEST(StaleWorkFiles, OnlyOurNamesOfDeadProcessesGoAndLinksAreNotFollowed) {
  const test::GifScratch scratch("velmora-stale-work");
  const fs::path work = scratch.dir / "gif-tmp", outside = scratch.dir / "outside";
  fs::create_directories(work);
  fs::create_directories(outside);
  std::ofstream(outside / "keep.gif") << "k";
  const std::string dead = std::to_string(dead_pid()), alive = std::to_string(::getppid()),
                    self = std::to_string(::getpid());
  // Only the first five names should go. The others each miss one condition: a live owner, a known
  // prefix, the .gif extension or a numeric counter.
  for (const std::string& name :
       {"gif-out-" + dead + "-1.gif", "gif-merged-" + dead + "-7.gif", "gif-split-src-" + dead + "-2.gif",
        "gif-merge-clip-" + dead + "-3.gif", "gif-merge-anchor-" + dead + "-4.gif", "gif-out-" + alive + "-1.gif",
        "gif-out-" + self + "-9.gif", "holiday-" + dead + "-1.gif", "gif-out-" + dead + "-1.png",
        std::string("notes.txt"), "gif-out-" + dead + "-x.gif"})
    std::ofstream(work / name) << "x";
  // Holds a nested folder and a link, so removing it takes a recursive delete that unlinks
  // link.gif without touching keep.gif.
  fs::create_directories(work / ("explode-" + dead + "-5") / "inner");
  std::ofstream(work / ("explode-" + dead + "-5") / "frame.000") << "f";
  std::ofstream(work / ("explode-" + dead + "-5") / "inner" / "frame.001") << "f";
  fs::create_symlink(outside / "keep.gif", work / ("explode-" + dead + "-5") / "link.gif");
  fs::create_directories(work / ("explode-" + alive + "-6"));
  // Both links below carry a dead process's work name, yet they must survive as well as their
  // targets.
  fs::create_symlink(outside, work / ("explode-" + dead + "-8"));
  fs::create_symlink(outside / "keep.gif", work / ("gif-out-" + dead + "-2.gif"));

  sweep_stale_work_files(work);

  std::vector<std::string> expected = {
      "explode-" + alive + "-6",    "explode-" + dead + "-8",     "gif-out-" + alive + "-1.gif",
      "gif-out-" + dead + "-1.png", "gif-out-" + dead + "-2.gif", "gif-out-" + dead + "-x.gif",
      "gif-out-" + self + "-9.gif", "holiday-" + dead + "-1.gif", "notes.txt"};
  // Sorted at run time, since the order of the names depends on how the process ids compare as
  // text.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(work), expected);
  EXPECT_EQ(names_in(outside), std::vector<std::string>{"keep.gif"});
}

}  // namespace
}  // namespace velmora::gif
