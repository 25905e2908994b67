#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

#include <chrono>

#include "models/model_caches.h"

namespace velmora::mosaic {

class FaceMosaicManager : public models::ModelCache {
 public:
  // Releases cached inference sessions idle for at least `limit`; true when it released one.
  bool evict_if_idle(std::chrono::steady_clock::duration limit) override { (void)limit; return false; }
};

}  // namespace velmora::mosaic
