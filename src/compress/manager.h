#pragma once
// Shared state of the compress tool: the run slot of its batch, through which cancel_compress reaches it.

#include "core/run_slot.h"

namespace velmora::compress {

class CompressManager : public FileBatchSlot {};

}  // namespace velmora::compress
