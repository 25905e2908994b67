#pragma once
// Shared state of the pipeline: the run slot that allows one run at a time and holds that run's
// cancel flag.

#include "core/result.h"
#include "core/run_slot.h"

namespace velmora::pipeline {

class PipelineManager {
 public:
  // "A pipeline batch is already running" while one holds the slot.
  Result<RunGuard> begin_run() { return run_.claim("A pipeline batch is already running"); }
  // True when a run was going and has been told to stop.
  bool cancel() { return run_.cancel(); }

 private:
  RunSlot run_;
};

}  // namespace velmora::pipeline
