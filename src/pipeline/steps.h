#pragma once
// One step of the chain on the working frame.

#include <string>
#include <vector>

#include "core/cancel.h"
#include "core/result.h"
#include "pipeline/frame.h"
#include "pipeline/pipeline.h"

namespace velmora::pipeline {

// What every step of one input may use.
struct StepEnvironment {
  const PipelineAiContext& ai;
  const PreparedWatermarkImages& marks;
  const CancelFlag& cancel;
  TileReporter tiles;  // the upscale step's percentage events
};

// Replaces the frame's image with the step's result; the step's warnings go to `warnings`. The
// model steps stop as cancelled at their own cancel checks.
Cancellable<void> run_step(const PipelineStep& step, PipelineFrame& frame, const StepEnvironment& env,
                           std::vector<PipelineWarning>& warnings);

// The trimmed picture path a watermark step's prepared image is kept under.
std::string watermark_key(const watermark::WatermarkConfig& config);

}  // namespace velmora::pipeline
