#pragma once
// Shared state of the rotate tool: the run slot of its batch, through which cancel_rotate reaches it.

#include "core/run_slot.h"

namespace velmora::rotate {

class RotateManager : public FileBatchSlot {};

}  // namespace velmora::rotate
