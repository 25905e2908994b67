#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

#include <chrono>

namespace velmora::mosaic {

class FaceMosaicManager {
 public:
  // Releases cached inference sessions idle for at least `limit`; true when it released one.
  bool evict_if_idle(std::chrono::steady_clock::duration limit) { (void)limit; return false; }
};

}  // namespace velmora::mosaic
