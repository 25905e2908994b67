#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

#include "models/model_caches.h"

namespace velmora::outline {

class OutlineManager : public models::ModelCache {
 public:
  // Drops the prepared images made with the automatic cut-out.
  // Never fails; delete_model calls it whichever model it deleted.
  void invalidate_auto_cutout_cache() {}
  void invalidate() override { invalidate_auto_cutout_cache(); }
};

}  // namespace velmora::outline
