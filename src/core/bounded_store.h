#pragma once
// A small store of the newest entries, keyed by any equality-comparable key: a hit or a put makes
// an entry the newest, and past the limit the oldest are dropped. Every entry that leaves other than
// through take_newest (dropped, replaced, cleared) is handed to `on_evict` first, for entries that
// own something to close. Not locked: the owner keeps it under its own lock.

#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <optional>
#include <utility>

namespace velmora {

template <class Key, class Value>
class BoundedStore {
 public:
  using Evicted = std::function<void(Key&, Value&)>;

  explicit BoundedStore(std::size_t limit, Evicted on_evict = {}) : limit_(limit), on_evict_(std::move(on_evict)) {}

  // The value under `key`, made the newest; null when there is none.
  Value* find(const Key& key) {
    const auto it = locate(key);
    if (it == entries_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it);
    return &entries_.front().second;
  }

  // The value under `key`, its place kept (a cache that drops the oldest stored rather than the
  // least used); null when there is none.
  const Value* peek(const Key& key) const {
    for (const auto& [k, value] : entries_)
      if (k == key) return &value;
    return nullptr;
  }

  // The first value, newest first, whose entry `match(key, value)` accepts, made the newest; null
  // when none does.
  template <class Match>
  Value* find_if(Match&& match) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (match(std::as_const(it->first), std::as_const(it->second))) {
        entries_.splice(entries_.begin(), entries_, it);
        return &entries_.front().second;
      }
    return nullptr;
  }

  // Drops every entry that `match(key, value)` accepts, keeping the others in their order.
  // Answers how many went.
  template <class Match>
  std::size_t erase_if(Match&& match) {
    std::size_t dropped = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
      const auto here = it++;
      if (match(std::as_const(here->first), std::as_const(here->second))) drop(here), ++dropped;
    }
    return dropped;
  }

  // Stores `value` as the newest, in place of any under the same key, then drops the oldest
  // beyond the limit. Answers the stored value.
  Value& put(Key key, Value value) {
    if (const auto it = locate(key); it != entries_.end()) drop(it);
    entries_.emplace_front(std::move(key), std::move(value));
    while (entries_.size() > limit_) drop(std::prev(entries_.end()));
    return entries_.front().second;
  }

  // Takes out the newest entry; none when empty.
  std::optional<std::pair<Key, Value>> take_newest() {
    if (entries_.empty()) return std::nullopt;
    std::pair<Key, Value> newest = std::move(entries_.front());
    entries_.pop_front();
    return newest;
  }

  // Visits the entries newest first.
  template <class F>
  void for_each(F&& visit) const {
    for (const auto& [key, value] : entries_) visit(key, value);
  }
  // The same, each value open to change; the order stays.
  template <class F>
  void for_each_mut(F&& visit) {
    for (auto& [key, value] : entries_) visit(std::as_const(key), value);
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::size_t limit() const { return limit_; }
  void clear() {
    while (!entries_.empty()) drop(entries_.begin());
  }

 private:
  using Entries = std::list<std::pair<Key, Value>>;
  typename Entries::iterator locate(const Key& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->first == key) return it;
    return entries_.end();
  }
  void drop(typename Entries::iterator it) {
    if (on_evict_) on_evict_(it->first, it->second);
    entries_.erase(it);
  }

  std::size_t limit_;
  Evicted on_evict_;
  Entries entries_;  // newest first
};

}  // namespace velmora
