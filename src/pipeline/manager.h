#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

namespace velmora::pipeline {

class PipelineManager {
 public:
};

}  // namespace velmora::pipeline
