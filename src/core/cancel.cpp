/*
 * Each key has one slot: begin takes it over for a new run, and cancel reaches that run through
 * the same slot.
 */
#include "core/cancel.h"

namespace velmora {

BatchRun BatchCancelManager::begin(std::string_view key) {
  RunSlot* slot = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(key);
    if (it == slots_.end()) it = slots_.try_emplace(std::string(key)).first;
    slot = &it->second;
  }
  RunGuard guard = slot->take_over();
  // Read before the guard is moved into the answer on the next line.
  CancelFlag flag = guard.flag();
  return BatchRun{std::move(flag), std::move(guard)};
}

bool BatchCancelManager::cancel(std::string_view key) {
  RunSlot* slot = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(key);
    if (it != slots_.end()) slot = &it->second;
  }
  return slot && slot->cancel();
}

}  // namespace velmora
