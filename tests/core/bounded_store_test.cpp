/*
 * Exercises a store of limited size that keeps its entries ordered from newest to oldest and hands
 * departing ones to a callback. The tests change the order through puts and lookups, read it back
 * with keys_of, and compare what the callback received.
 */
#include "core/bounded_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Lists the keys newest first, in the order in which for_each visits them.
std::vector<int> keys_of(const BoundedStore<int, std::string>& store) {
  std::vector<int> keys;
  store.for_each([&](int key, const std::string&) { keys.push_back(key); });
  return keys;
}

TEST(BoundedStore, KeepsTheNewestAndHandsTheOldestToTheCallback) {
  std::vector<std::pair<int, std::string>> evicted;
  BoundedStore<int, std::string> store(3, [&](int& key, std::string& value) { evicted.emplace_back(key, value); });
  for (int key : {1, 2, 3}) store.put(key, std::to_string(key));
  ASSERT_NE(store.find(1), nullptr);  // a hit makes 1 the newest, so 2 is the oldest now
  // The order was 1, 3, 2 after the hit, so the fourth entry pushes out 2 and not 1.
  store.put(4, "4");
  EXPECT_EQ(keys_of(store), (std::vector<int>{4, 1, 3}));
  EXPECT_EQ(evicted, (std::vector<std::pair<int, std::string>>{{2, "2"}}));
  EXPECT_EQ(store.find(2), nullptr);

  // A put under a held key replaces it in place of growing; the replaced value leaves too.
  store.put(3, "three");
  EXPECT_EQ(keys_of(store), (std::vector<int>{3, 4, 1}));
  EXPECT_EQ(*store.find(3), "three");
  EXPECT_EQ(evicted.back(), (std::pair<int, std::string>{3, "3"}));

  store.clear();
  EXPECT_TRUE(store.empty());
  // Clearing also goes through the callback: 2 was evicted, the old 3 was replaced, and the three
  // entries still held make five.
  EXPECT_EQ(evicted.size(), 5u);
}

TEST(BoundedStore, TakesOutTheNewestWithoutTheCallback) {
  int evictions = 0;
  BoundedStore<int, std::string> store(2, [&](int&, std::string&) { ++evictions; });
  EXPECT_FALSE(store.take_newest());
  store.put(1, "a");
  store.put(2, "b");
  // The entry passes to the caller, so it does not count as an eviction. On the empty store above,
  // the same call gives nothing.
  const auto newest = store.take_newest();
  ASSERT_TRUE(newest);
  EXPECT_EQ(*newest, (std::pair<int, std::string>{2, "b"}));
  EXPECT_EQ(keys_of(store), std::vector<int>{1});
  EXPECT_EQ(evictions, 0);
}

TEST(BoundedStore, PeekKeepsThePlaceFindIfMovesAndEraseIfHandsEachToTheCallback) {
  std::vector<int> evicted;
  BoundedStore<int, std::string> store(4, [&](int& key, std::string&) { evicted.push_back(key); });
  for (int key : {1, 2, 3, 4}) store.put(key, key % 2 ? "odd" : "even");
  // Four entries exactly fill the store, so evicted stays empty until erase_if runs.
  ASSERT_NE(store.peek(1), nullptr);
  EXPECT_EQ(store.peek(9), nullptr);
  EXPECT_EQ(keys_of(store), (std::vector<int>{4, 3, 2, 1}));  // peeked, not moved

  // The newest match moves to the front; a value test sees the stored value.
  std::string* hit = store.find_if([](int, const std::string& v) { return v == "odd"; });
  ASSERT_NE(hit, nullptr);
  // The search goes from the newest: 4 is even, so 3 is the first odd entry and moves ahead of it,
  // while 1 keeps its place.
  EXPECT_EQ(keys_of(store), (std::vector<int>{3, 4, 2, 1}));
  EXPECT_EQ(store.find_if([](int key, const std::string&) { return key > 10; }), nullptr);

  EXPECT_EQ(store.erase_if([](int, const std::string& v) { return v == "even"; }), 2u);
  EXPECT_EQ(keys_of(store), (std::vector<int>{3, 1}));
  // Erased entries reach the callback in store order, newest first.
  EXPECT_EQ(evicted, (std::vector<int>{4, 2}));
  store.for_each_mut([](int, std::string& v) { v += "!"; });
  EXPECT_EQ(*store.peek(3), "odd!");
}

}  // namespace
}  // namespace velmora
