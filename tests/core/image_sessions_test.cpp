// The image-session store and edit history the interactive tools share: ids never reused, a
// stale id refused with the tool's text, one session open at a time by default (the replaced one
// destroyed), closing by id or all, overlapping loads, and the bounded undo list with its redo
// list.
#include "core/image_sessions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/edit_history.h"

namespace velmora {
namespace {

// Counts the sessions alive, to see which ones the store destroyed.
struct Probe {
  std::shared_ptr<int> alive;
  int value = 0;
};

Result<int> value_of(ImageSessionStore<Probe>& store, std::string_view id) {
  return store.with(id, "expired", [](Probe& p) -> Result<int> { return p.value; });
}

TEST(ImageSessionStore, IdsStaleIdsReplacementAndClose) {
  ImageSessionStore<Probe> store("tool", "none open");
  auto first = std::make_shared<int>(0);
  EXPECT_EQ(value_of(store, "tool-1").error(), "none open");
  const std::string a = store.next_id(), b = store.next_id();
  EXPECT_EQ(a, "tool-1");
  EXPECT_EQ(b, "tool-2");
  store.open(a, {first, 1});
  EXPECT_TRUE(store.any_open());
  EXPECT_EQ(value_of(store, a).value(), 1);
  store.open(b, {std::make_shared<int>(0), 2});
  EXPECT_EQ(first.use_count(), 1);  // the replaced session was destroyed
  EXPECT_EQ(value_of(store, a).error(), "expired");
  store.close(a);  // another id: nothing changes
  EXPECT_EQ(value_of(store, b).value(), 2);
  store.close(std::nullopt);
  EXPECT_FALSE(store.any_open());
  EXPECT_EQ(value_of(store, b).error(), "none open");
  EXPECT_EQ(store.next_id(), "tool-3");  // closing frees no number
}

TEST(ImageSessionStore, ClosingOneOfSeveralKeepsTheOthers) {
  ImageSessionStore<Probe> store("t", "none", 3);
  for (int i = 1; i <= 3; ++i) store.open(store.next_id(), {nullptr, i});
  store.close("t-2");
  EXPECT_EQ(value_of(store, "t-1").value(), 1);
  EXPECT_EQ(value_of(store, "t-2").error(), "expired");
  EXPECT_EQ(value_of(store, "t-3").value(), 3);
}

// Two loads in flight: whichever finishes first, the one asked for last is the session left open,
// and the other fails, its session destroyed unopened.
TEST(ImageSessionStore, TheLoadAskedForLastWinsWhicheverFinishesFirst) {
  for (const bool older_finishes_last : {true, false}) {
    ImageSessionStore<Probe> store("tool", "none open");
    auto older = std::make_shared<int>(0);
    store.begin_load(7);
    store.begin_load(9);
    EXPECT_TRUE(store.load_superseded(7));
    EXPECT_FALSE(store.load_superseded(9));
    if (older_finishes_last) {
      ASSERT_TRUE(store.open_loaded(9, "tool-2", {nullptr, 2}, "superseded"));
    }
    EXPECT_EQ(store.open_loaded(7, "tool-1", {older, 1}, "superseded").error(), "superseded");
    EXPECT_EQ(older.use_count(), 1);
    if (!older_finishes_last) {
      ASSERT_TRUE(store.open_loaded(9, "tool-2", {nullptr, 2}, "superseded"));
    }
    EXPECT_EQ(value_of(store, "tool-2").value(), 2);
    EXPECT_EQ(value_of(store, "tool-1").error(), "expired");
  }
  // Begun out of order on the pool, the later request still wins.
  ImageSessionStore<Probe> store("tool", "none open");
  store.begin_load(9);
  store.begin_load(7);
  EXPECT_TRUE(store.load_superseded(7));
  EXPECT_FALSE(store.open_loaded(7, "tool-1", {nullptr, 1}, "superseded"));
  EXPECT_FALSE(store.any_open());
}

TEST(EditHistory, KeepsTheNewestEditsAndEmptiesRedoOnANewOne) {
  EditHistory<int> h(30);
  for (int i = 1; i <= 31; ++i) h.push(i);
  EXPECT_EQ(h.undo_size(), 30u);  // the thirty-first dropped the first
  EXPECT_EQ(*h.undo(), 31);
  EXPECT_EQ(*h.undo(), 30);
  EXPECT_EQ(h.redo_size(), 2u);
  EXPECT_EQ(*h.redo(), 30);  // most recently undone first
  h.push(99);
  EXPECT_FALSE(h.can_redo());
  for (int i = 0; i < 30; ++i) ASSERT_NE(h.undo(), nullptr);
  EXPECT_EQ(h.undo(), nullptr);
  EXPECT_EQ(h.redo_size(), 30u);
}

}  // namespace
}  // namespace velmora
