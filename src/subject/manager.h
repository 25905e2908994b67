#pragma once
// Shared state of subject detection: recent detections by file, and the running batch's flag.

#include <mutex>
#include <optional>
#include <string>

#include "core/bounded_store.h"
#include "core/run_slot.h"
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

class SubjectDetectManager : public models::ModelCache {
 public:
  // A new batch supersedes a running one: the running batch's flag is set and the slot taken.
  RunGuard begin_batch() { return run_.supersede(); }
  // True when a batch was running and has been told to stop.
  bool cancel() { return run_.cancel(); }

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
  RunSlot run_;

  std::mutex cache_mutex_;
  BoundedStore<CacheKey, SubjectDetection> cache_{kCacheLimit};
};

}  // namespace velmora::subject
