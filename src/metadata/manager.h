#pragma once
// Shared state of metadata inspection and cleaning: the run slot of each batch, through which
// cancel_exif_inspect and cancel_exif_clean reach them.

#include "core/run_slot.h"

namespace velmora::metadata {

struct MetadataManager {
  FileBatchSlot inspect;
  FileBatchSlot clean;
};

}  // namespace velmora::metadata
