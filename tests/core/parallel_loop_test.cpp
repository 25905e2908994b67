// The parallel loop: every part once whatever the threads, the first failure in index order,
// the whole loop on the calling thread when no helper may run, loops started by parts, and the
// same helper threads from one loop to the next.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/parallel.h"
#include "core/work_limiter.h"

namespace velmora {
namespace {

TEST(ParallelFor, RunsEveryPartOnceFromCAndCpp) {
  struct Case {
    std::size_t count, threads;
  };
  for (const Case c : {Case{0, 4}, Case{1, 8}, Case{7, 1}, Case{7, 64}, Case{1000, 3}, Case{1000, 0}}) {
    std::vector<std::atomic<int>> runs(c.count);
    parallel_for(c.count, c.threads, [&](std::size_t i) { ++runs[i]; });
    // The C entry point with a plain function and a context pointer, as a C library calls it.
    velmora_parallel_for(
        c.count, c.threads,
        [](void* context, size_t i) { ++(*static_cast<std::vector<std::atomic<int>>*>(context))[i]; }, &runs);
    for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(runs[i], 2) << c.count << " parts, part " << i;
  }
}

TEST(ParallelFor, RethrowsTheLowestFailingPart) {
  for (int round = 0; round < 20; ++round) {
    try {
      parallel_for(400, 8, [](std::size_t i) {
        if (i % 97 == 13) throw std::runtime_error("part " + std::to_string(i));
      });
      FAIL() << "a failing part must be reported";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "part 13");
    }
  }
}

TEST(ParallelFor, RunsOnTheCallerWhenTheLimiterHasNoSlotToLend) {
  WorkLimiter& limiter = WorkLimiter::global();
  const std::size_t slots = limiter.limits().slots;
  std::latch held(static_cast<std::ptrdiff_t>(slots));
  std::latch release(1);
  std::vector<std::jthread> holders;
  for (std::size_t i = 0; i < slots; ++i)
    holders.emplace_back([&] {
      auto permit = limiter.acquire(0);
      held.count_down();
      release.wait();
    });
  held.wait();
  std::set<std::thread::id> threads;
  parallel_for(64, 8, [&](std::size_t) { threads.insert(std::this_thread::get_id()); });
  release.count_down();
  EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(ParallelFor, APartMayRunALoopOfItsOwn) {
  std::vector<std::atomic<int>> runs(16 * 64);
  parallel_for(16, 8, [&](std::size_t outer) {
    parallel_for(64, 8, [&](std::size_t inner) { ++runs[outer * 64 + inner]; });
  });
  for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << i;
}

TEST(ParallelFor, HelpersAreKeptFromOneLoopToTheNext) {
  static std::atomic<int> threads_seen{0};
  for (int round = 0; round < 200; ++round)
    parallel_for(64, 8, [](std::size_t) {
      thread_local bool seen = false;
      if (!seen) seen = true, ++threads_seen;
    });
  // A thread started per loop would make this about 1,400.
  EXPECT_LE(threads_seen.load(), int(std::max(1u, std::thread::hardware_concurrency())) + 1);
}

TEST(ParallelThreads, OneRuleBoundedByPartsWorkAndProcessors) {
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  EXPECT_EQ(parallel_threads(0, 1e12, 1), 1u);
  EXPECT_EQ(parallel_threads(100, 0, 1e6), 1u) << "too little work for a helper";
  EXPECT_EQ(parallel_threads(100, 2.5e6, 1e6), std::min<std::size_t>(3, processors));
  EXPECT_EQ(parallel_threads(2, 1e12, 1e6), std::min<std::size_t>(2, processors));
  EXPECT_EQ(parallel_threads(1000000, 1e15, 1e6), processors);
}

}  // namespace
}  // namespace velmora
