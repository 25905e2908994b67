#pragma once
// The registry of running model downloads: at most one transfer per model, each with the cancel
// flag that cancel_model_download sets. Registered once at start-up, empty.

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "core/cancel.h"
#include "core/result.h"

namespace velmora::models {

class ModelManager;

// Held by a running transfer; its release ends the model's registration.
class ActiveDownloadGuard {
 public:
  ActiveDownloadGuard(ModelManager& manager, std::string model_id, CancelFlag flag)
      : manager_(&manager), model_id_(std::move(model_id)), flag_(std::move(flag)) {}
  ActiveDownloadGuard(ActiveDownloadGuard&& other) noexcept;
  ActiveDownloadGuard& operator=(ActiveDownloadGuard&&) = delete;
  ActiveDownloadGuard(const ActiveDownloadGuard&) = delete;
  ~ActiveDownloadGuard() { release(); }

  const CancelFlag& flag() const { return flag_; }
  // Ends the registration now (idempotent).
  void release();

 private:
  ModelManager* manager_;
  std::string model_id_;
  CancelFlag flag_;
};

class ModelManager {
 public:
  // Registers a transfer with a fresh, clear flag: "Model {} is already downloading" while one
  // of the same model is registered.
  Result<ActiveDownloadGuard> start(std::string_view model_id);
  // Sets the running transfer's flag; false when none of that model is running.
  Result<bool> cancel(std::string_view model_id);
  bool is_downloading(std::string_view model_id) const;

 private:
  friend class ActiveDownloadGuard;
  void remove(const std::string& model_id);

  mutable std::mutex mutex_;
  std::map<std::string, CancelFlag, std::less<>> transfers_;
};

}  // namespace velmora::models
