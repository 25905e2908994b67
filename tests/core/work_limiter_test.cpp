// The process-wide bound on image work: slots, the memory budget, nesting on one thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/work_limiter.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Runs `jobs` threads that each hold a permit of `bytes` for a moment; answers the most that
// held one at the same time.
int most_at_once(WorkLimiter& limiter, int jobs, std::uint64_t bytes) {
  std::atomic<int> now{0}, most{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < jobs; ++i)
    threads.emplace_back([&] {
      auto permit = limiter.acquire(bytes);
      const int here = ++now;
      for (int seen = most.load(); here > seen && !most.compare_exchange_weak(seen, here);) {
      }
      std::this_thread::sleep_for(2ms);
      --now;
    });
  for (auto& t : threads) t.join();
  return most.load();
}

TEST(WorkLimiter, SlotsAndBudgetBoundTheJobsAtOnce) {
  struct Case {
    std::size_t slots;
    std::uint64_t budget, bytes;
    int expected_at_most;
  };
  for (const Case c : {Case{3, 1000, 1, 3}, Case{8, 1000, 400, 2}, Case{8, 1000, 5000, 1}}) {
    WorkLimiter limiter({c.slots, c.budget});
    EXPECT_LE(most_at_once(limiter, 40, c.bytes), c.expected_at_most) << c.slots << " " << c.bytes;
    EXPECT_EQ(limiter.peak_in_use(), static_cast<std::size_t>(c.expected_at_most)) << "and the bound was reached";
  }
}

TEST(WorkLimiter, APermitOnTheSameThreadNeverWaits) {
  WorkLimiter limiter({1, 100});
  auto outer = limiter.acquire(100);
  auto inner = limiter.acquire(100);  // a second image of the same job: would deadlock if it waited
  EXPECT_TRUE(inner);
  std::atomic<bool> other_ran{false};
  std::thread other([&] {
    auto permit = limiter.acquire(1);
    other_ran = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(other_ran) << "another thread waits while the job runs";
  inner = {};
  outer = {};
  other.join();
  EXPECT_TRUE(other_ran);
}

TEST(WorkLimiter, APermitReleasedOnAnotherThreadFreesItsOwner) {
  WorkLimiter limiter({1, 100});
  auto permit = limiter.acquire(10);
  std::thread([p = std::move(permit)]() mutable { p = {}; }).join();
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    auto again = limiter.acquire(10);
    done = true;
  });
  waiter.join();
  EXPECT_TRUE(done);
  // This thread holds nothing now, so its next permit counts (and waits) like any other.
  auto mine = limiter.acquire(10);
  std::atomic<bool> blocked_ran{false};
  std::thread blocked([&] {
    auto p = limiter.acquire(10);
    blocked_ran = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(blocked_ran);
  mine = {};
  blocked.join();
}

TEST(WorkLimiter, TryAcquireNeverWaits) {
  WorkLimiter limiter({1, 100});
  auto outer = limiter.try_acquire(60);
  ASSERT_TRUE(outer);
  EXPECT_TRUE(limiter.try_acquire(100)) << "nested on its own thread, as with acquire";
  bool other = true;
  std::thread([&] { other = static_cast<bool>(limiter.try_acquire(1)); }).join();
  EXPECT_FALSE(other) << "the only slot is taken";
  outer = {};
  std::thread([&] { other = static_cast<bool>(limiter.try_acquire(1)); }).join();
  EXPECT_TRUE(other);

  WorkLimiter budget({4, 100});
  auto big = budget.try_acquire(70);
  std::thread([&] {
    EXPECT_FALSE(budget.try_acquire(40)) << "over the memory budget";
    EXPECT_TRUE(budget.try_acquire(30));
  }).join();
}

}  // namespace
}  // namespace velmora
