#pragma once
// Shared state of the watermark tool: the run slot of its batch, through which cancel_watermark reaches it.

#include "core/run_slot.h"

namespace velmora::watermark {

class WatermarkManager : public FileBatchSlot {};

}  // namespace velmora::watermark
