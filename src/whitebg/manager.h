#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

namespace velmora::white_bg {

class WhiteBgManager {
 public:
};

}  // namespace velmora::white_bg
