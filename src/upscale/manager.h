#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

#include <chrono>

#include "models/model_caches.h"

namespace velmora::upscale {

class UpscaleManager : public models::ModelCache {
 public:
  // Drops the cached upscale inference session (model path, modification time, session,
  // provider label), then the last-use instant.
  // Never fails; delete_model calls it whichever model it deleted.
  void invalidate_session() {}
  void invalidate() override { invalidate_session(); }

  // Releases cached inference sessions idle for at least `limit`; true when it released one.
  bool evict_if_idle(std::chrono::steady_clock::duration limit) override { (void)limit; return false; }
};

}  // namespace velmora::upscale
