#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state.

namespace velmora::gif {

class GifManager {
 public:
};

}  // namespace velmora::gif
