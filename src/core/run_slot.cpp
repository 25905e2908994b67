/*
 * Keeps one current flag under a mutex: starting a run stores a fresh flag and hands the same one
 * to a guard, whose destructor brings it back to be matched against the slot.
 */
#include "core/run_slot.h"

namespace velmora {

RunGuard::~RunGuard() {
  // A guard that was moved from has a null slot_, so only its last holder releases, and the slot
  // must outlive it.
  if (slot_) slot_->release(flag_);
}

Result<RunGuard> RunSlot::claim(std::string_view busy_text) {
  std::lock_guard lock(mutex_);
  if (current_) return fail(std::string(busy_text));
  current_ = make_cancel_flag();
  return RunGuard(*this, current_);
}

RunGuard RunSlot::supersede() { return install(true); }

RunGuard RunSlot::take_over() { return install(false); }

RunGuard RunSlot::install(bool stop_previous) {
  std::lock_guard lock(mutex_);
  if (current_ && stop_previous) current_->store(true, std::memory_order_relaxed);
  current_ = make_cancel_flag();
  return RunGuard(*this, current_);
}

bool RunSlot::cancel() {
  std::lock_guard lock(mutex_);
  if (!current_) return false;
  current_->store(true, std::memory_order_relaxed);
  return true;
}

bool RunSlot::running() const {
  std::lock_guard lock(mutex_);
  return current_ != nullptr;
}

void RunSlot::release(const CancelFlag& flag) {
  std::lock_guard lock(mutex_);
  if (current_ == flag) current_.reset();
}

}  // namespace velmora
