#pragma once
// The managers that hold inference sessions or caches built from model files, registered once at
// start-up in the order the system visits them: deleting a model makes each drop what it built,
// and the idle-eviction thread asks each to release sessions it has not used for a while.
//
// A tool manager takes part by deriving from ModelCache and overriding what it holds; the list is
// filled before any command runs and only read afterwards, so it needs no lock. Models depend on
// no tool: the tools include this header, never the other way round.

#include <chrono>
#include <span>
#include <vector>

namespace velmora::models {

class ModelCache {
 public:
  virtual ~ModelCache() = default;

  // Drops everything built from model files, whichever model was deleted. Never fails.
  virtual void invalidate() {}

  // Releases cached sessions idle for at least `limit` when no run of the tool needs them; true
  // when it released one.
  virtual bool evict_if_idle(std::chrono::steady_clock::duration limit) {
    (void)limit;
    return false;
  }
};

class ModelCacheRegistry {
 public:
  // At start-up only, in visiting order.
  void add(ModelCache& cache) { caches_.push_back(&cache); }

  // One manager after another, so no two managers' locks are ever held together.
  void invalidate_all() const {
    for (ModelCache* cache : caches_) cache->invalidate();
  }
  void evict_idle(std::chrono::steady_clock::duration limit) const {
    for (ModelCache* cache : caches_) cache->evict_if_idle(limit);
  }

  std::span<ModelCache* const> caches() const { return caches_; }

 private:
  std::vector<ModelCache*> caches_;
};

}  // namespace velmora::models
