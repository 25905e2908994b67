/*
 * Runs a bounded batch driver through its order, cancel, worker-count and failure rules, then
 * checks the worker cap and the cancellable step type. The batch tests give the driver three
 * callbacks: one does an item's work, one answers for an item cancelled before it ran, and one
 * reports an item to a shared event list. The returned items show input order, while the event
 * list shows the order of reporting. That list is read without its mutex after the driver returns
 * or throws, so the workers must be done by then.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/batch.h"
#include "core/cancel.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

struct Item {
  std::size_t index;
  bool cancelled;
  std::string error;
};

// The report callback refers to events and m, so both must outlive the driver call, while work is
// copied and may be empty. A negative request gives an item with error text, not an exception.
BatchFunctions<int, Item> functions(std::vector<std::size_t>& events, std::mutex& m,
                                    std::function<void(std::size_t)> work = {}) {
  return {[work](std::size_t i, const int& request) {
            if (work) work(i);
            return Item{i, false, request < 0 ? "failed" : ""};
          },
          [](std::size_t i, const int&) {
            return Item{i, true, ""};
          },
          [&](const Item& item) {
            std::lock_guard lock(m);
            events.push_back(item.index);
          }};
}

TEST(BatchDriver, AnswersInInputOrderWithOneEventPerItem) {
  std::vector<std::size_t> events;
  std::mutex m;
  const std::vector<int> requests = {0, 1, -1, 3};
  // item 0 is slow so item 1 finishes first on two workers
  auto fns = functions(events, m, [](std::size_t i) { std::this_thread::sleep_for(i == 0 ? 80ms : 1ms); });
  auto items = run_bounded_batch_cancellable<int, Item>(requests, 2, nullptr, fns);
  ASSERT_EQ(items.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(items[i].index, i);
  EXPECT_EQ(items[2].error, "failed");
  EXPECT_EQ(events.size(), 4u);
  // While one worker sleeps 80 ms on item 0, the other can report item 1 after about 1 ms.
  EXPECT_NE(events.front(), 0u) << "the slow first item is reported last";
}

TEST(BatchDriver, EmptyListStartsNothing) {
  std::vector<std::size_t> events;
  std::mutex m;
  auto items = run_bounded_batch_cancellable<int, Item>({}, 4, nullptr, functions(events, m));
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(events.empty());
}

TEST(BatchDriver, CancelMidBatchReportsTheRestCancelled) {
  std::vector<std::size_t> events;
  std::mutex m;
  auto flag = make_cancel_flag();
  const std::vector<int> requests(5, 0);
  auto fns = functions(events, m, [&](std::size_t i) {
    if (i == 0) flag->store(true);  // the user cancels while item 0 runs
  });
  // One worker makes the outcome exact: item 0 sets the flag before item 1 can start. With two,
  // item 1 might already be running.
  auto items = run_bounded_batch_cancellable<int, Item>(requests, 1, flag, fns);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_FALSE(items[0].cancelled);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_TRUE(items[i].cancelled) << i;
  EXPECT_EQ(events.size(), 5u);
}

TEST(BatchDriver, WorkerCountIsBoundedByCapAndItems) {
  std::atomic<int> running{0}, peak{0};
  std::vector<std::size_t> events;
  std::mutex m;
  auto fns = functions(events, m, [&](std::size_t) {
    const int now = ++running;
    int seen = peak.load();
    // A failed exchange reloads seen, so the loop ends once peak is at least now, whichever thread
    // stored it.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(20ms);
    --running;
  });
  run_bounded_batch_cancellable<int, Item>(std::vector<int>(3, 0), 8, nullptr, fns);
  EXPECT_LE(peak.load(), 3);
  peak = 0;
  run_bounded_batch_cancellable<int, Item>(std::vector<int>(6, 0), 0, nullptr, fns);
  EXPECT_EQ(peak.load(), 1) << "a cap of 0 runs one worker";
}

TEST(BatchDriver, AFailingWorkerFailsTheWholeBatchAfterTheRestFinish) {
  std::vector<std::size_t> events;
  std::mutex m;
  auto fns = functions(events, m, [](std::size_t i) {
    if (i == 1) throw std::runtime_error("worker fault");
  });
  const std::vector<int> requests(6, 0);
  // The extra parentheses keep the template argument comma from splitting the macro argument. Item
  // 1 throws before its Item exists, so six requests leave five events.
  EXPECT_THROW((run_bounded_batch_cancellable<int, Item>(requests, 2, nullptr, fns)), std::runtime_error);
  EXPECT_EQ(events.size(), 5u) << "every other item still ran and was reported";
}

// Half is rounded down, then kept between 1 and the limit: 7 gives 3, 1 gives 1 and 64 gives 4.
// Zero processors under a limit of 4 gives 2.
TEST(WorkerCap, HalfTheProcessorsWithinLimits) {
  struct Case {
    unsigned processors;
    std::size_t limit;
    std::size_t expected;
  };
  for (const auto& c : std::vector<Case>{
           {1, 4, 1}, {3, 4, 1}, {4, 4, 2}, {7, 4, 3}, {8, 4, 4}, {64, 4, 4}, {6, 3, 3}, {16, 3, 3}, {0, 4, 2}})
    EXPECT_EQ(half_cpus_capped(c.limit, c.processors), c.expected) << c.processors << "/" << c.limit;
}

TEST(Cancellable, AStoppedStepIsCancelledNotAnErrorWhateverItsText) {
  auto step = [](int mode) -> Cancellable<int> {
    if (mode == 1) return fail("cancelled");  // an error that happens to read so stays an error
    if (mode == 2) return stopped();
    return 7;
  };
  for (int mode : {0, 1, 2}) {
    std::optional<int> outcome;
    std::optional<std::string> error;
    bool cancelled = false;
    settle(step(mode), outcome, error, cancelled);
    EXPECT_EQ(outcome, mode == 0 ? std::optional(7) : std::nullopt) << mode;
    EXPECT_EQ(error, mode == 1 ? std::optional<std::string>("cancelled") : std::nullopt) << mode;
    EXPECT_EQ(cancelled, mode == 2) << mode;
  }
  auto outer = [&](int mode) -> Cancellable<int> { return TRY_STEP(step(mode)) + 1; };
  EXPECT_EQ(outer(0).value(), 8);
  EXPECT_TRUE(was_cancelled(outer(2).error()));
  EXPECT_FALSE(was_cancelled(outer(1).error()));
  // As a plain result, a stop becomes the text "cancelled", the same text as the error of mode 1,
  // so was_cancelled must be asked before this conversion.
  EXPECT_EQ(as_result(step(2)).error(), "cancelled");
  EXPECT_EQ(as_result(step(0)).value(), 7);
}

}  // namespace
}  // namespace velmora::test
