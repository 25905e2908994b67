#pragma once
// Shared state of the convert tool: the run slot of its batch, through which cancel_convert reaches it.

#include "core/run_slot.h"

namespace velmora::convert {

class ConvertManager : public FileBatchSlot {};

}  // namespace velmora::convert
