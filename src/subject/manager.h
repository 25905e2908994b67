#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

#include "models/model_caches.h"

namespace velmora::subject {

class SubjectDetectManager : public models::ModelCache {
 public:
  // Drops the cached detections.
  // Never fails; delete_model calls it whichever model it deleted.
  void invalidate_cache() {}
  void invalidate() override { invalidate_cache(); }
};

}  // namespace velmora::subject
