#pragma once
// The undo and redo lists of one image session: at most `limit` edits kept for undo (a new edit
// drops the oldest beyond it and empties redo), undone edits kept for redo, most recently undone
// last. Redo entries only ever come from undone ones, so the two lists together stay within the
// limit. Not locked: the session's owner keeps it under its own lock.

#include <cstddef>
#include <deque>

namespace velmora {

template <class Entry>
class EditHistory {
 public:
  explicit EditHistory(std::size_t limit) : limit_(limit) {}

  void push(Entry entry) {
    undo_.push_back(std::move(entry));
    while (undo_.size() > limit_) undo_.pop_front();
    redo_.clear();
  }

  // Moves the newest edit to the redo list and answers it there; null when there is none.
  Entry* undo() { return move_last(undo_, redo_); }
  // Moves the most recently undone edit back to the undo list and answers it; null when none.
  Entry* redo() { return move_last(redo_, undo_); }

  bool can_undo() const { return !undo_.empty(); }
  bool can_redo() const { return !redo_.empty(); }
  std::size_t undo_size() const { return undo_.size(); }
  std::size_t redo_size() const { return redo_.size(); }
  std::size_t limit() const { return limit_; }

  template <class F>
  void for_each(F&& visit) const {
    for (const auto& e : undo_) visit(e);
    for (const auto& e : redo_) visit(e);
  }

 private:
  static Entry* move_last(std::deque<Entry>& from, std::deque<Entry>& to) {
    if (from.empty()) return nullptr;
    to.push_back(std::move(from.back()));
    from.pop_back();
    return &to.back();
  }

  std::size_t limit_;
  std::deque<Entry> undo_;
  std::deque<Entry> redo_;
};

}  // namespace velmora
