// Steps made on several threads and taken up in order: the order, the first failure, the window,
// and helpers that never wait for the work limiter.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/ordered_work.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(OrderedWork, ConsumesInOrderWithinTheWindowWhileHelpersProduce) {
  constexpr std::size_t kCount = 60, kWindow = 3;
  std::atomic<std::size_t> consumed{0}, furthest_ahead{0};
  std::mutex mutex;
  std::set<std::thread::id> producers;
  std::vector<std::size_t> order;
  const auto status = run_ordered<std::size_t>(
      kCount, {4, kWindow, 1},
      [&](std::size_t i) -> Result<std::size_t> {
        const std::size_t ahead = i - consumed.load();
        for (auto seen = furthest_ahead.load(); ahead > seen && !furthest_ahead.compare_exchange_weak(seen, ahead);) {
        }
        {
          std::lock_guard lock(mutex);
          producers.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::microseconds((kCount - i) * 37 % 500));  // finish out of order
        return i * 10;
      },
      [&](std::size_t i, std::size_t value) -> Status {
        EXPECT_EQ(value, i * 10);
        order.push_back(i);
        ++consumed;
        return {};
      });
  ASSERT_TRUE(status) << status.error();
  ASSERT_EQ(order.size(), kCount);
  for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(order[i], i);
  EXPECT_LT(furthest_ahead.load(), kWindow) << "no step starts a window's length past the one awaited";
  EXPECT_GT(producers.size(), 1u) << "helpers took part";
}

TEST(OrderedWork, TheFirstFailureInOrderEndsTheRun) {
  struct Case {
    const char* name;
    std::size_t failing_step, failing_consume, throwing_step;
    std::size_t consumed;
    std::string error;
  };
  constexpr std::size_t kNone = 1000;
  const Case cases[] = {
      // Step 7 fails first in time, step 5 first in order: 5's text, nothing from 5 on taken up.
      {"step", 5, kNone, kNone, 5, "step 5"},
      {"consume", kNone, 3, kNone, 3, "consume 3"},
      {"throw", kNone, kNone, 2, 2, "thrown 2"},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> taken;
    auto run = [&] {
      return run_ordered<int>(
          20, {4, 8, 1},
          [&](std::size_t i) -> Result<int> {
            if (i == 7) return fail("step 7");
            if (i == c.throwing_step) throw std::runtime_error("thrown " + std::to_string(i));
            if (i == c.failing_step) {
              std::this_thread::sleep_for(20ms);
              return fail("step {}", i);
            }
            return static_cast<int>(i);
          },
          [&](std::size_t i, int) -> Status {
            if (i == c.failing_consume) return fail("consume {}", i);
            taken.push_back(i);
            return {};
          });
    };
    if (c.throwing_step != kNone) {
      try {
        (void)run();
        ADD_FAILURE() << c.name << ": no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.error) << c.name;
      }
    } else {
      const auto status = run();
      ASSERT_FALSE(status) << c.name;
      EXPECT_EQ(status.error(), c.error) << c.name;
    }
    EXPECT_EQ(taken.size(), c.consumed) << c.name;
  }
}

TEST(OrderedWork, WithEverySlotTakenTheCallerWorksAlone) {
  // Another job holds every slot of the process: helpers must not wait for one, or a caller
  // holding its own permit could never finish.
  // Each permit is held by a live thread of its own: a finished thread's id may be given again.
  std::atomic<std::size_t> holding{0};
  std::atomic<bool> release{false};
  std::vector<std::jthread> holders;
  for (std::size_t n = 0; n < WorkLimiter::global().limits().slots; ++n)
    holders.emplace_back([&] {
      const auto permit = WorkLimiter::global().acquire(1);
      ++holding;
      while (!release) std::this_thread::sleep_for(1ms);
    });
  while (holding < holders.size()) std::this_thread::sleep_for(1ms);
  std::mutex mutex;
  std::set<std::thread::id> producers;
  const auto status = run_ordered<int>(
      10, {8, 8, 1},
      [&](std::size_t) -> Result<int> {
        std::lock_guard lock(mutex);
        producers.insert(std::this_thread::get_id());
        return 0;
      },
      [](std::size_t, int) -> Status { return {}; });
  release = true;
  EXPECT_TRUE(status);
  EXPECT_EQ(producers, std::set{std::this_thread::get_id()});
}

}  // namespace
}  // namespace velmora
