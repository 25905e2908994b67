#pragma once
// Shared state of the resize tool: the run slot of its batch, through which cancel_resize reaches it.

#include "core/run_slot.h"

namespace velmora::resize {

class ResizeManager : public FileBatchSlot {};

}  // namespace velmora::resize
