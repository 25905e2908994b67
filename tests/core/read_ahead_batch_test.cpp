// The read-ahead batch of a model tool: the next item is read while the current one is on the
// model, the items and events come in input order, and a cancel lets only the model step in
// progress finish.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "core/batch.h"

namespace velmora::test {
namespace {

struct Item {
  std::size_t index = 0;
  std::string text;
};

TEST(ReadAheadBatch, ReadsTheNextWhileTheCurrentRunsAndKeepsTheOrder) {
  const std::vector<std::string> inputs = {"a", "b", "missing", "d"};
  // Set by the read of item 1 and awaited by the model step of item 0. A promise takes one value,
  // so a second read of item 1 would throw here.
  std::promise<void> second_read;
  auto second_started = second_read.get_future();
  std::mutex seen_mutex;
  std::vector<std::string> reads;
  std::vector<std::string> events;
  const auto items = run_read_ahead_batch<std::string, Item>(
      std::span<const std::string>(inputs), 1, make_cancel_flag(),
      [&](std::size_t i, const std::string& in) -> Result<std::string> {
        {
          // Reads can run on a helper thread while another read is under way, so the shared vector
          // needs the lock.
          std::lock_guard lock(seen_mutex);
          reads.push_back(in);
        }
        if (i == 1) second_read.set_value();
        // A failed read is still passed to the model step, which turns it into item 2; the batch
        // then goes on to d.
        if (in == "missing") return fail("cannot read {}", in);
        return "read " + in;
      },
      [&](std::size_t i, const std::string&, Result<std::string> read) {
        // The first model step waits for the second read, which only a helper can make meanwhile.
        if (i == 0) {
          // Reading strictly in turn would never start the second read before this step returns.
          // The time limit turns that hang into a failed check.
          EXPECT_EQ(second_started.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        }
        return Item{i, read ? *read : "error: " + read.error()};
      },
      [](std::size_t i, const std::string&) {
        return Item{i, "cancelled"};
      },
      [&](const Item& item) { events.push_back(std::to_string(item.index) + " " + item.text); });
  const std::vector<std::string> expected = {"0 read a", "1 read b", "2 error: cannot read missing", "3 read d"};
  EXPECT_EQ(events, expected);
  ASSERT_EQ(items.size(), 4u);
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].index, i);
  // Just the number of reads is checked, which shows that no input was read twice or left out.
  EXPECT_EQ(reads.size(), 4u);
}

TEST(ReadAheadBatch, ACancelLetsTheStepInProgressFinishAndCancelsEveryLaterItem) {
  const std::vector<std::string> inputs = {"a", "b", "c"};
  const CancelFlag cancel = make_cancel_flag();
  std::vector<std::string> events;
  int finished = 0;
  // With two items read ahead, b and c may already have been read when the cancel comes. They must
  // still go to the cancelled callback and not to the model step.
  const auto items = run_read_ahead_batch<std::string, Item>(
      std::span<const std::string>(inputs), 2, cancel,
      [](std::size_t, const std::string& in) -> Result<std::string> { return in; },
      [&](std::size_t i, const std::string&, Result<std::string> read) {
        ++finished;
        // Raised from inside the step, so item 0 must still come out as "0 a" and the counter must
        // stop at 1.
        if (i == 0) cancel->store(true);  // cancelled while the first is on the model
        return Item{i, *read};
      },
      [](std::size_t i, const std::string&) {
        return Item{i, "cancelled"};
      },
      [&](const Item& item) { events.push_back(std::to_string(item.index) + " " + item.text); });
  EXPECT_EQ(events, (std::vector<std::string>{"0 a", "1 cancelled", "2 cancelled"}));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(items.size(), 3u);

  // Serves as both the empty input and the event sink, so a single stray event would leave it
  // non-empty.
  std::vector<std::string> none;
  EXPECT_TRUE((run_read_ahead_batch<std::string, Item>(
                   std::span<const std::string>(none), 1, make_cancel_flag(),
                   [](std::size_t, const std::string& in) -> Result<std::string> { return in; },
                   [](std::size_t i, const std::string&, Result<std::string>) {
                     return Item{i, ""};
                   },
                   [](std::size_t i, const std::string&) {
                     return Item{i, ""};
                   },
                   [&](const Item&) { none.push_back("event"); }))
                  .empty());
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace velmora::test
