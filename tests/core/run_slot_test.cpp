// The run slot's three ways of meeting a second run, and which guard's drop frees the slot.
#include "core/run_slot.h"

#include <gtest/gtest.h>

#include <optional>

namespace velmora::test {
namespace {

TEST(RunSlot, RefuseKeepsTheFirstRunWithTheToolsText) {
  RunSlot slot;
  EXPECT_FALSE(slot.cancel());
  {
    auto first = slot.claim("busy here");
    ASSERT_TRUE(first);
    EXPECT_TRUE(slot.running());
    auto second = slot.claim("busy here");
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "busy here");
    EXPECT_FALSE(is_cancelled(first->flag())) << "a refused run touches nothing";
    EXPECT_TRUE(slot.cancel());
    EXPECT_TRUE(slot.cancel()) << "held until its guard goes";
    EXPECT_TRUE(is_cancelled(first->flag()));
  }
  EXPECT_FALSE(slot.running());
  auto again = slot.claim("busy here");
  ASSERT_TRUE(again);
  EXPECT_FALSE(is_cancelled(again->flag())) << "each run gets a new flag";
}

// Supersede and take-over both hand the slot to the newest run; they differ in whether the run it
// replaces is told to stop. Either way, the older guard's drop leaves the newer run in the slot.
TEST(RunSlot, TheNewestRunHoldsTheSlotWhicheverGuardGoesFirst) {
  struct Case {
    const char* what;
    RunGuard (RunSlot::*begin)();
    bool stops_previous;
  };
  const Case cases[] = {{"supersede", &RunSlot::supersede, true}, {"take over", &RunSlot::take_over, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunSlot slot;
    {
      std::optional<RunGuard> older((slot.*c.begin)());
      RunGuard newer = (slot.*c.begin)();
      EXPECT_EQ(is_cancelled(older->flag()), c.stops_previous);
      EXPECT_FALSE(is_cancelled(newer.flag()));
      const CancelFlag older_flag = older->flag();
      older.reset();
      EXPECT_TRUE(slot.running());
      EXPECT_TRUE(slot.cancel());
      EXPECT_TRUE(is_cancelled(newer.flag()));
      EXPECT_EQ(is_cancelled(older_flag), c.stops_previous) << "cancel reaches only the holder";
    }
    EXPECT_FALSE(slot.running());
    EXPECT_FALSE(slot.cancel());

    // The newer guard going first frees the slot; the older one's later drop changes nothing.
    std::optional<RunGuard> older((slot.*c.begin)());
    {
      RunGuard newer = (slot.*c.begin)();
      RunGuard moved = std::move(newer);  // a moved-from guard releases nothing
    }
    EXPECT_FALSE(slot.running());
    auto third = slot.claim("busy");
    ASSERT_TRUE(third);
    older.reset();
    EXPECT_TRUE(slot.running()) << "the third run keeps its slot";
  }
}

}  // namespace
}  // namespace velmora::test
