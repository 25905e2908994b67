#pragma once
// The compress tool: one file, a cancellable batch, and the folder listing of its workspace.

#include <functional>
#include <vector>

#include "compress/request.h"
#include "core/cancel.h"
#include "core/result.h"

namespace velmora::compress {

inline constexpr std::string_view kProgressEvent = "velmora://compress-progress";
inline constexpr std::size_t kWorkerLimit = 4;

// Compresses one file; only the GIF path looks at the cancel flag (and may end Cancelled).
Cancellable<CompressOutcome> compress_file_cancellable(const CompressRequest& request, const CancelFlag& cancel);

// Runs the requests on the batch driver; emit is called with each finished item.
std::vector<BatchItem> compress_batch_cancellable(const std::vector<CompressRequest>& requests,
                                                  const CancelFlag& cancel,
                                                  const std::function<void(const BatchItem&)>& emit);

// The JPEG, PNG, WebP and GIF files directly inside a folder, sorted by lower-cased name.
Result<std::vector<ImageFile>> list_images(const std::string& dir);

}  // namespace velmora::compress
