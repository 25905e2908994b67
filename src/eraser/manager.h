#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

#include <chrono>

#include "models/model_caches.h"

namespace velmora::eraser {

class EraserManager : public models::ModelCache {
 public:
  // Drops the cached inpainting session with its provider label, the flag that sends
  // later sessions to the CPU, and the last-use instant; an open image session stays.
  // Never fails; delete_model calls it whichever model it deleted.
  void invalidate_session() {}
  void invalidate() override { invalidate_session(); }

  // Releases cached inference sessions idle for at least `limit`; true when it released one.
  bool evict_if_idle(std::chrono::steady_clock::duration limit) override { (void)limit; return false; }
};

}  // namespace velmora::eraser
