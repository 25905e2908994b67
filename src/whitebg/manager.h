#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

#include <functional>

namespace velmora::whitebg {

class WhiteBgManager {
 public:
  // Drops the prepared cut-outs.
  // Never fails; delete_model calls it whichever model it deleted.
  void invalidate_cache() {
    if (on_invalidated) on_invalidated();
  }
  // Told after each invalidate_cache (tests watch the order delete_model keeps).
  std::function<void()> on_invalidated;
};

}  // namespace velmora::whitebg
