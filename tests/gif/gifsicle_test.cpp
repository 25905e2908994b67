/*
 * Runs the gifsicle runner against shell scripts and checks how the program is found, what
 * arguments it receives, which error text comes back, and that no process is left behind. Each
 * script first writes its process id to a file, which the tests then use to see whether that
 * process still exists. The environment variable naming the script is shared by the whole process,
 * so these tests cannot run side by side within one.
 */
#include "gif/gifsicle.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

namespace velmora::gif {
namespace {

namespace fs = std::filesystem;

// A stand-in gifsicle: a shell script named through VELMORA_GIFSICLE_BIN.
class GifsicleRunner : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("velmora-gifsicle-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    ::unsetenv("VELMORA_GIFSICLE_BIN");
    fs::remove_all(dir);
  }
  fs::path fake(const std::string& body, const std::string& name = "gifsicle") {
    const auto script = dir / name;
    // `$$` is the shell's own id; a body that starts with `exec` keeps it for the program that
    // replaces the shell.
    std::ofstream(script) << "#!/bin/sh\necho $$ > '" << (dir / "pid").string() << "'\n" << body << "\n";
    ::chmod(script.c_str(), 0755);
    ::setenv("VELMORA_GIFSICLE_BIN", script.c_str(), 1);
    return script;
  }
  // The fake's process is gone (reaped, not a zombie) once the runner has returned.
  void expect_child_gone() {
    pid_t pid = 0;
    std::ifstream(dir / "pid") >> pid;
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and only looks the process up. A zombie would still be found, so
    // ESRCH proves that it was reaped.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
  }
};

TEST_F(GifsicleRunner, FindsTheEnvironmentPathAfterTrimming) {
  const auto script = fake("exit 0");
  ::setenv("VELMORA_GIFSICLE_BIN", ("  " + script.string() + " \n").c_str(), 1);
  EXPECT_EQ(find_gifsicle(), script);
  for (const std::string& ignored : {std::string(" \t\n"), dir.string(), (dir / "missing").string()}) {
    ::setenv("VELMORA_GIFSICLE_BIN", ignored.c_str(), 1);
    // The search may go on to a gifsicle installed on the machine or find none; both are accepted,
    // but not the unusable path.
    const auto found = find_gifsicle();
    EXPECT_NE(found, fs::path(ignored));
    if (found) {
      EXPECT_TRUE(fs::is_regular_file(*found));
    }
  }
}

TEST_F(GifsicleRunner, PassesArgumentsUnchangedWithoutAShell) {
  fake("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + (dir / "args").string() + "'; done");
  // A shell would split, expand or run parts of these; each must arrive as one argument, so the
  // script writes one line apiece.
  const std::vector<std::string> args = {"--lossy=30", "two words", "*", "$HOME", "./#a.gif", "a;b|c"};
  ASSERT_TRUE(as_result(run_gifsicle_command(args, nullptr, std::chrono::seconds(30))));
  std::ifstream in(dir / "args");
  std::vector<std::string> seen;
  for (std::string line; std::getline(in, line);) seen.push_back(line);
  EXPECT_EQ(seen, args);
}

TEST_F(GifsicleRunner, ErrorTextFromTheErrorOutput) {
  // In the first case the blank lines are skipped, spaces and the carriage return are trimmed, and
  // the fifth line is dropped.
  struct Case {
    const char* what;
    std::string body;
    std::string error;
  } cases[] = {
      {"four of the lines, trimmed", R"(printf '\n   first problem  \n\nsecond\r\nthird\nfourth\nfifth\n' >&2; exit 1)",
       "first problem | second | third | fourth"},
      {"nothing written", "exit 3", "gifsicle exited with an error"},
      {"not UTF-8", R"(printf '\377\376 bad\n' >&2; exit 1)", "gifsicle exited with an error"},
      {"killed by a signal", "kill -9 $$", "gifsicle exited with an error"},
  };
  for (const auto& c : cases) {
    fake(c.body);
    auto result = as_result(run_gifsicle_command({}, nullptr, std::chrono::seconds(30)));
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error(), c.error) << c.what;
  }
}

TEST_F(GifsicleRunner, CancelledBeforeStartingEvenWithoutGifsicle) {
  ::setenv("VELMORA_GIFSICLE_BIN", (dir / "missing").c_str(), 1);
  // The flag has to be looked at before the launch, or a launch error could come back instead of
  // the cancellation.
  const CancelFlag flag = make_cancel_flag();
  flag->store(true);
  EXPECT_EQ(as_result(run_gifsicle_command({}, flag, std::chrono::seconds(30))).error(), "cancelled");
}

TEST_F(GifsicleRunner, TimeOutKillsAndReapsTheChild) {
  // The sleep is a child of the script: killing only the script would leave it holding the pipe.
  fake("sleep 30");
  auto result = as_result(run_gifsicle_command({}, nullptr, std::chrono::seconds(1)));
  EXPECT_EQ(result.error(), "gifsicle timed out after 1s");
  expect_child_gone();
}

TEST_F(GifsicleRunner, CancelWhileRunningKillsAndReapsTheChild) {
  fake("exec sleep 30");
  const CancelFlag flag = make_cancel_flag();
  std::thread canceller([&] {
    // Once the child is surely running: the script writes its pid first.
    while (!fs::exists(dir / "pid")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The id is written just before the `exec`, so this pause lets the sleep take over.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    flag->store(true);
  });
  auto result = as_result(run_gifsicle_command({}, flag, std::chrono::seconds(30)));
  canceller.join();
  EXPECT_EQ(result.error(), "cancelled");
  expect_child_gone();
}

// True once `pid` has ended: no such process, or a zombie waiting for its new parent to reap it.
bool has_ended(pid_t pid) {
  // The line reads like `123 (sh) Z 1`, with the state two places after the closing bracket. The
  // name may itself hold brackets, hence the search from the right.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// The runner is killed with -9 while gifsicle runs: gifsicle goes with it instead of running on.
TEST_F(GifsicleRunner, AKilledRunnerTakesGifsicleWithIt) {
  fake("exec sleep 30");
  const pid_t runner = ::fork();
  ASSERT_GE(runner, 0);
  // The forked copy must leave through `_exit`: returning would run the rest of the tests and the
  // fixture's clean-up a second time.
  if (runner == 0) {
    (void)run_gifsicle_command({}, nullptr, std::chrono::seconds(60));
    ::_exit(0);
  }
  pid_t child = 0;
  // Waits up to about 5 seconds; while the file is missing or empty, `child` stays 0.
  for (int i = 0; i < 500 && child <= 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream(dir / "pid") >> child;
  }
  ASSERT_GT(child, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the script has become the sleep
  ::kill(runner, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(runner, &status, 0), runner);
  bool ended = false;
  // The fake is the runner's child and not ours, so `waitpid` cannot wait for it and its state is
  // polled.
  for (int i = 0; i < 500 && !ended; ++i) {
    ended = has_ended(child);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ended) << "gifsicle outlived its runner";
  if (!ended) ::kill(child, SIGKILL);
}

TEST_F(GifsicleRunner, LaunchFailureNamesTheSystemError) {
  // The file exists but has no execute permission, so it is found and the launch itself fails.
  std::ofstream(dir / "gifsicle") << "not a program";
  ::chmod((dir / "gifsicle").c_str(), 0644);
  ::setenv("VELMORA_GIFSICLE_BIN", (dir / "gifsicle").c_str(), 1);
  EXPECT_EQ(as_result(run_gifsicle_command({}, nullptr, std::chrono::seconds(5))).error(),
            "failed to launch gifsicle: Permission denied");
}

}  // namespace
}  // namespace velmora::gif
