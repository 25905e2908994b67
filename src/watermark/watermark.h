#pragma once
// The watermark tool: one file, and a cancellable batch that reads a shared watermark picture once.

#include <functional>
#include <vector>

#include "core/cancel.h"
#include "core/result.h"
#include "watermark/render.h"
#include "watermark/request.h"

namespace velmora::watermark {

inline constexpr std::string_view kProgressEvent = "velmora://watermark-progress";
inline constexpr std::size_t kWorkerLimit = 3;

// Marks one file and writes it; `prepared` is the batch's shared picture, or none.
Result<WatermarkOutcome> watermark_file_with_prepared(const WatermarkRequest& request,
                                                      const PreparedWatermarkImage* prepared);

std::vector<WatermarkBatchItem> watermark_batch_cancellable(
    const std::vector<WatermarkRequest>& requests, const CancelFlag& cancel,
    const std::function<void(const WatermarkBatchItem&)>& emit);

// The picture every request of a batch names, when they all name the same one and it loads.
SharedWatermarkImage shared_watermark_image(const std::vector<WatermarkRequest>& requests);

// The font families fontconfig knows, for the font picker.
Result<std::vector<SystemFontInfo>> list_system_fonts();

}  // namespace velmora::watermark
