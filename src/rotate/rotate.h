#pragma once
// The rotate tool: quarter turns and mirrors, one file (which may replace its source in place),
// and a cancellable batch. The transform is also the pipeline's rotate step.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/cancel.h"
#include "core/paths.h"
#include "core/result.h"
#include "imaging/image.h"
#include "imaging/replace_file.h"
#include "rotate/request.h"

namespace velmora::rotate {

inline constexpr std::string_view kProgressEvent = "velmora://rotate-progress";
inline constexpr std::size_t kWorkerLimit = 3;

// Turns the raster clockwise by `angle` (taken modulo 360: 0, 90, 180 or 270), then mirrors it
// left to right, then top to bottom. Pixels move unchanged, in one pass over the source.
Result<imaging::RgbaImage> apply_transform(imaging::RgbaImage raster, std::uint16_t angle, bool flip_h, bool flip_v);

// Rotates one file. An output naming the source is refused unless `overwrite` is set; then the
// source is replaced in place through a temporary sibling and one rename.
Result<RotateOutcome> rotate_file(const RotateRequest& request);

// Runs the requests on the batch driver; emit is called with each finished item.
std::vector<RotateBatchItem> rotate_batch_cancellable(const std::vector<RotateRequest>& requests,
                                                      const CancelFlag& cancel,
                                                      const std::function<void(const RotateBatchItem&)>& emit);

// Writes `bytes` over the file `output` names (through symbolic links, so the real file is the
// one replaced), keeping its permission bits and, where allowed, its owner. On any failure, or a
// kill, the old file stays and no temporary file is left.
inline Status replace_in_place(const ResolvedPath& output, imaging::ByteView bytes) {
  return imaging::replace_file_in_place(output.path, bytes, output.display);
}

}  // namespace velmora::rotate
