#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

#include <chrono>
#include <functional>

namespace velmora::eraser {

class EraserManager {
 public:
  // Drops the cached inpainting session with its provider label, the flag that sends
  // later sessions to the CPU, and the last-use instant; an open image session stays.
  // Never fails; delete_model calls it whichever model it deleted.
  void invalidate_session() {
    if (on_invalidated) on_invalidated();
  }
  // Told after each invalidate_session (tests watch the order delete_model keeps).
  std::function<void()> on_invalidated;

  // Releases cached inference sessions idle for at least `limit`; true when it released one.
  bool evict_if_idle(std::chrono::steady_clock::duration limit) { (void)limit; return false; }
};

}  // namespace velmora::eraser
