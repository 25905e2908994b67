#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

namespace velmora::subject {

class SubjectDetectManager {
 public:
};

}  // namespace velmora::subject
