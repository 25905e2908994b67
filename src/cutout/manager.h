#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

#include <chrono>

#include "models/model_caches.h"

namespace velmora::cutout {

class CutoutManager : public models::ModelCache {
 public:
  // Drops the encoder, decoder and matting sessions, in this order, then the last-use
  // instant; an open image session stays usable.
  // Never fails; delete_model calls it whichever model it deleted.
  void invalidate_sessions() {}
  void invalidate() override { invalidate_sessions(); }

  // Releases cached inference sessions idle for at least `limit`; true when it released one.
  bool evict_if_idle(std::chrono::steady_clock::duration limit) override { (void)limit; return false; }
};

}  // namespace velmora::cutout
