// The one-at-a-time batch of the model tools: its events, its items, and what a cancel makes of
// an item's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/batch.h"

namespace velmora::test {
namespace {

// Scripts one item: the work callback switches on does, so the list of requests alone decides how
// each item ends.
struct Request {
  std::string input;
  enum { Succeed, Fail, CancelThenFail, Stop } does;
};

// A tool's record with a field of its own, which the batch leaves at its default.
struct Progress {
  std::size_t index = 0;
  std::string input;
  BatchPhase phase = BatchPhase::Running;
  std::optional<int> outcome;
  std::optional<std::string> error;
  double percent = -1;
};

// Flattens one event into a line, for example "3 d done =30". The phase's integer value indexes
// names, so the array must keep the order of BatchPhase. A percent other than -1 adds " %", which
// would make the comparison fail if the batch touched that field.
std::string describe(const Progress& p) {
  static const char* names[] = {"running", "done", "error", "cancelled"};
  std::string s = std::to_string(p.index) + " " + p.input + " " + names[static_cast<int>(p.phase)];
  if (p.outcome) s += " =" + std::to_string(*p.outcome);
  if (p.error) s += " !" + *p.error;
  if (p.percent != -1) s += " %";
  return s;
}

TEST(PhasedBatch, EventsAndItemsInOrderWithAnErrorUnderCancelCountedAsCancelled) {
  const std::vector<Request> requests = {{"a", Request::Succeed},        {"b", Request::Fail},
                                         {"c", Request::Stop},           {"d", Request::Succeed},
                                         {"e", Request::CancelThenFail}, {"f", Request::Succeed}};
  const CancelFlag flag = make_cancel_flag();
  std::vector<std::string> events;
  auto work = [&](std::size_t index, const Request& r) -> Cancellable<int> {
    switch (r.does) {
      case Request::Succeed: return static_cast<int>(index) * 10;
      case Request::Fail: return fail("bad {}", r.input);
      // Ends this item alone. The shared flag stays down, so d after it still runs.
      case Request::Stop: return stopped();
      // The flag goes up before the error is returned, so the batch meets a failure with a cancel
      // already pending. Item e then counts as cancelled and its text "interrupted" is dropped.
      case Request::CancelThenFail: flag->store(true); return fail("interrupted");
    }
    return fail("unreachable");
  };
  const auto items = run_phased_batch<Progress>(
      std::span<const Request>(requests), flag, [](const Request& r) { return r.input; }, work,
      std::function<void(const Progress&)>([&](const Progress& p) { events.push_back(describe(p)); }));

  // Items a to e each give a running event and an end event; f comes after the cancel and gives
  // just its end, so six items make eleven events.
  const std::vector<std::string> expected = {"0 a running", "0 a done =0",   "1 b running",  "1 b error !bad b",
                                             "2 c running", "2 c cancelled", "3 d running",  "3 d done =30",
                                             "4 e running", "4 e cancelled", "5 f cancelled"};
  EXPECT_EQ(events, expected);
  ASSERT_EQ(items.size(), requests.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].index, i);
    EXPECT_EQ(items[i].input, requests[i].input);
  }
  EXPECT_EQ(items[0].outcome, 0);
  EXPECT_EQ(items[1].error, "bad b");
  EXPECT_FALSE(items[1].cancelled);
  // Three routes to the same record: c stopped itself, e failed under the flag, f was never
  // started. None may carry an error or an outcome.
  for (std::size_t i : {2u, 4u, 5u}) {
    EXPECT_TRUE(items[i].cancelled) << i;
    EXPECT_FALSE(items[i].error) << i;
    EXPECT_FALSE(items[i].outcome) << i;
  }
  EXPECT_EQ(items[3].outcome, 30);
}

TEST(PhasedBatch, AResultStepAndAnEmptyBatch) {
  const std::vector<std::string> inputs = {"x"};
  std::vector<BatchPhase> phases;
  const std::function<void(const Progress&)> emit = [&](const Progress& p) { phases.push_back(p.phase); };
  // The step returns a plain Result here instead of a Cancellable, and the null flag means the
  // batch has to run without any cancel to look at.
  auto ok = [](std::size_t, const std::string&) -> Result<int> { return 7; };
  const auto items = run_phased_batch<Progress>(
      std::span<const std::string>(inputs), nullptr, [](const std::string& s) { return s; }, ok, emit);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].outcome, 7);
  EXPECT_EQ(phases, (std::vector{BatchPhase::Running, BatchPhase::Done}));
  EXPECT_TRUE(run_phased_batch<Progress>(
                  std::span<const std::string>(), nullptr, [](const std::string& s) { return s; }, ok, emit)
                  .empty());
}

}  // namespace
}  // namespace velmora::test
