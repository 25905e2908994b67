#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

namespace velmora::rename {

class RenameManager {
 public:
};

}  // namespace velmora::rename
