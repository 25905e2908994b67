#include "core/cancel.h"

namespace velmora {

BatchCancelGuard::~BatchCancelGuard() {
  if (registry_) registry_->release(key_, flag_);
}

BatchRun BatchCancelManager::begin(std::string_view key) {
  CancelFlag flag = make_cancel_flag();
  {
    std::lock_guard lock(mutex_);
    auto it = flags_.find(key);
    if (it == flags_.end()) flags_.emplace(std::string(key), flag);
    else it->second = flag;
  }
  return BatchRun{flag, BatchCancelGuard(*this, std::string(key), flag)};
}

bool BatchCancelManager::cancel(std::string_view key) {
  CancelFlag flag;
  {
    std::lock_guard lock(mutex_);
    auto it = flags_.find(key);
    if (it != flags_.end()) flag = it->second;
  }
  if (!flag) return false;
  flag->store(true, std::memory_order_relaxed);
  return true;
}

void BatchCancelManager::release(const std::string& key, const CancelFlag& flag) {
  std::lock_guard lock(mutex_);
  auto it = flags_.find(key);
  // Only our own registration: a newer batch under the same key keeps its entry.
  if (it != flags_.end() && it->second == flag) flags_.erase(it);
}

}  // namespace velmora
