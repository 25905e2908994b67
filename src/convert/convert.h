#pragma once
// The convert tool: one file re-encoded into JPEG, PNG or WebP, a cancellable batch, and the
// folder listing of its workspace.

#include <functional>
#include <string>
#include <vector>

#include "convert/request.h"
#include "core/cancel.h"
#include "core/result.h"

namespace velmora::convert {

inline constexpr std::string_view kProgressEvent = "velmora://convert-progress";
inline constexpr std::size_t kWorkerLimit = 3;

// Converts one file; never writes over its source. Stops as cancelled when this thread's cancel
// scope is set once the image is encoded.
Cancellable<ConvertOutcome> convert_file(const ConvertRequest& request);

// Runs the requests on the batch driver; emit is called with each finished item.
std::vector<ConvertBatchItem> convert_batch_cancellable(const std::vector<ConvertRequest>& requests,
                                                        const CancelFlag& cancel,
                                                        const std::function<void(const ConvertBatchItem&)>& emit);

// The JPEG, PNG, WebP, HEIC and TIFF files directly inside a folder, sorted by lower-cased name.
Result<std::vector<ConvertibleImage>> list_convertible_images(const std::string& dir);

}  // namespace velmora::convert
