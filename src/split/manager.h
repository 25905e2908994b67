#pragma once
// Shared state of the split tool: the run slot of its batch, through which cancel_split reaches it.

#include "core/run_slot.h"

namespace velmora::split {

class SplitManager : public FileBatchSlot {};

}  // namespace velmora::split
