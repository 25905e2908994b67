#pragma once
// Shared state of subject detection: recent detections by file, and the running batch's flag.

#include <mutex>
#include <optional>
#include <string>

#include "core/bounded_store.h"
#include "core/cancel.h"
#include "models/model_caches.h"
#include "subject/detection.h"

namespace velmora::subject {

// A detection is reused while its file keeps its path, modification time and requested engine.
struct CacheKey {
  std::string path;
  std::optional<std::int64_t> modified_ns;
  std::optional<AutoCropEngine> engine;
  bool operator==(const CacheKey&) const = default;
};

class SubjectDetectManager;

// Holds the batch slot while its batch runs; on drop it empties the slot only when the slot still
// holds this batch's own flag (a newer batch may have taken it).
class SubjectDetectRunGuard {
 public:
  SubjectDetectRunGuard(SubjectDetectManager& manager, CancelFlag flag) : manager_(&manager), flag_(std::move(flag)) {}
  SubjectDetectRunGuard(SubjectDetectRunGuard&& other) noexcept
      : manager_(std::exchange(other.manager_, nullptr)), flag_(std::move(other.flag_)) {}
  SubjectDetectRunGuard& operator=(SubjectDetectRunGuard&&) = delete;
  ~SubjectDetectRunGuard();
  const CancelFlag& flag() const { return flag_; }

 private:
  SubjectDetectManager* manager_;
  CancelFlag flag_;
};

class SubjectDetectManager : public models::ModelCache {
 public:
  // A new batch supersedes a running one: the running batch's flag is set and the slot taken.
  SubjectDetectRunGuard begin_batch() {
    std::lock_guard lock(run_mutex_);
    if (run_) run_->store(true, std::memory_order_relaxed);
    run_ = make_cancel_flag();
    return SubjectDetectRunGuard(*this, run_);
  }
  // True when a batch was running and has been told to stop.
  bool cancel() {
    std::lock_guard lock(run_mutex_);
    if (!run_) return false;
    run_->store(true, std::memory_order_relaxed);
    return true;
  }

  static constexpr std::size_t kCacheLimit = 256;

  // A copy of the cached detection, marked cached, moved to the newest end.
  std::optional<SubjectDetection> lookup(const CacheKey& key);
  void store(const CacheKey& key, const SubjectDetection& detection);

  // Drops the cached detections (a model's deletion may change what detection finds).
  // Never fails; delete_model calls it whichever model it deleted.
  void invalidate_cache() {
    std::lock_guard lock(cache_mutex_);
    cache_.clear();
  }
  void invalidate() override { invalidate_cache(); }

 private:
  friend class SubjectDetectRunGuard;
  std::mutex run_mutex_;
  CancelFlag run_;

  std::mutex cache_mutex_;
  BoundedStore<CacheKey, SubjectDetection> cache_{kCacheLimit};
};

inline SubjectDetectRunGuard::~SubjectDetectRunGuard() {
  if (!manager_) return;
  std::lock_guard lock(manager_->run_mutex_);
  if (manager_->run_ == flag_) manager_->run_.reset();
}

}  // namespace velmora::subject
