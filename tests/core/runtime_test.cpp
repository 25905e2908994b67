#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>

#include "core/runtime.h"
#include "core/text.h"

namespace velmora::test {
namespace {

TEST(Runtime, TasksRunConcurrentlyWithoutStarvingEachOther) {
  Runtime runtime;
  // Four tasks that each wait for all four to have started: this only finishes if the pool
  // gives every task its own thread.
  std::latch all_started(4);
  std::atomic<int> finished{0};
  for (int i = 0; i < 4; ++i)
    runtime.spawn([&](std::uint64_t) {
      all_started.arrive_and_wait();
      ++finished;
    });
  runtime.wait_idle();
  EXPECT_EQ(finished.load(), 4);
}

TEST(Runtime, PanicTexts) {
  auto thrown = [](auto value) {
    try {
      throw value;
    } catch (...) {
      return std::current_exception();
    }
  };
  EXPECT_EQ(panic_text(7, thrown(std::runtime_error("bad \"x\"\n"))),
            "task 7 panicked with message \"bad \\\"x\\\"\\n\"");
  EXPECT_EQ(panic_text(8, thrown(42)), "task 8 panicked");
  EXPECT_EQ(cancelled_task_text(9), "task 9 was cancelled");
  auto r = catch_panic<int>(3, []() -> Result<int> { throw std::logic_error("oops"); });
  EXPECT_EQ(r.error(), "task 3 panicked with message \"oops\"");
}

TEST(Text, Utf8RepairAndUnicodeTrim) {
  EXPECT_EQ(text::to_valid_utf8("a\xff" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(text::to_valid_utf8("\xE2\x82"), "\xEF\xBF\xBD");  // a truncated sequence is one replacement
  EXPECT_EQ(text::to_valid_utf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(text::trim_unicode("\xE3\x80\x80 https://x \t\xC2\xA0"), "https://x");
  EXPECT_EQ(text::trim_unicode("   "), "");
}

}  // namespace
}  // namespace velmora::test
