/*
 * Keeps one map entry per running transfer, guarded by a mutex. start adds the entry and hands out
 * a guard, and the guard's release or destructor erases it.
 */
#include "models/manager.h"

#include <utility>

namespace velmora::models {

// Clears the source's manager, so destroying the moved-from guard does not end the registration.
ActiveDownloadGuard::ActiveDownloadGuard(ActiveDownloadGuard&& other) noexcept
    : manager_(std::exchange(other.manager_, nullptr)),
      model_id_(std::move(other.model_id_)),
      flag_(std::move(other.flag_)) {}

void ActiveDownloadGuard::release() {
  // The exchange leaves null behind, which makes a later release or the destructor do nothing.
  if (auto* manager = std::exchange(manager_, nullptr)) manager->remove(model_id_);
}

Result<ActiveDownloadGuard> ModelManager::start(std::string_view model_id) {
  std::lock_guard lock(mutex_);
  if (transfers_.contains(model_id)) return fail("Model {} is already downloading", model_id);
  auto flag = make_cancel_flag();
  transfers_.emplace(std::string(model_id), flag);
  return ActiveDownloadGuard(*this, std::string(model_id), std::move(flag));
}

Result<bool> ModelManager::cancel(std::string_view model_id) {
  std::lock_guard lock(mutex_);
  auto it = transfers_.find(model_id);
  if (it == transfers_.end()) return false;
  // Only requests the stop: the entry stays until the guard releases it, so start still refuses
  // this model meanwhile.
  it->second->store(true, std::memory_order_relaxed);
  return true;
}

bool ModelManager::is_downloading(std::string_view model_id) const {
  std::lock_guard lock(mutex_);
  return transfers_.contains(model_id);
}

void ModelManager::remove(const std::string& model_id) {
  std::lock_guard lock(mutex_);
  transfers_.erase(model_id);
}

}  // namespace velmora::models
