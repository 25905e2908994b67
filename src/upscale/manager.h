#pragma once
// Shared state of the upscale tool: one cached super-resolution session (rebuilt when the model
// file or its modification time changes), the instant it was last used, and the run slot that
// allows one upscale batch at a time with that batch's flag. The session lock is held across a
// whole image's tile loop, so a batch's file and a pipeline's upscale step take turns on it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/result.h"
#include "core/run_slot.h"
#include "models/cached_session.h"
#include "models/model_caches.h"

namespace velmora::upscale {

class UpscaleManager : public models::ModelCache {
 public:
  UpscaleManager();

  // `body(session, provider)` on the session of `model`, under the session lock.
  template <class Body>
  auto with_session(const std::filesystem::path& model, Body&& body) {
    return session_.use(model, std::forward<Body>(body));
  }

  // "An upscale batch is already running" while one holds the slot.
  Result<RunGuard> begin_run();
  // True when a batch was running and has been told to stop.
  bool cancel() { return run_.cancel(); }

  // Drops the cached session and the last-use instant; delete_model calls it whichever model it
  // deleted.
  void invalidate_session() { session_.invalidate(); }
  void invalidate() override { invalidate_session(); }
  // Never while a batch holds the run slot.
  bool evict_if_idle(std::chrono::steady_clock::duration limit) override;

  // Sessions built since start-up (for tests and benchmarks of reuse).
  std::uint64_t sessions_built() const { return session_.builds(); }

 private:
  models::CachedSession session_;
  RunSlot run_;
};

}  // namespace velmora::upscale
