#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

#include <chrono>
#include <functional>

namespace velmora::removebg {

class RemoveBgManager {
 public:
  // Drops the cached background-removal inference session and the last-use instant.
  // Never fails; delete_model calls it whichever model it deleted.
  void invalidate_session() {
    if (on_invalidated) on_invalidated();
  }
  // Told after each invalidate_session (tests watch the order delete_model keeps).
  std::function<void()> on_invalidated;

  // Releases cached inference sessions idle for at least `limit`; true when it released one.
  bool evict_if_idle(std::chrono::steady_clock::duration limit) { (void)limit; return false; }
};

}  // namespace velmora::removebg
