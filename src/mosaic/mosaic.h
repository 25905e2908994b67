#pragma once
// The three roads to a covered picture: one file of the batch (written beside it), one copy for
// the clipboard (PNG bytes) and one image of the batch pipeline (in memory). Each covers the
// regions it was sent, or the faces the detector finds.

#include <functional>
#include <string>
#include <vector>

#include "core/cancel_flag.h"
#include "core/result.h"
#include "imaging/image.h"
#include "mosaic/request.h"

namespace velmora::mosaic {

class FaceMosaicManager;

Result<FaceMosaicOutcome> process_file(const FaceMosaicRequest& request, FaceMosaicManager& manager);

Result<imaging::Bytes> render_copy_png(const FaceMosaicCopyRequest& request, FaceMosaicManager& manager);

// The pipeline's face-mosaic step. An image without faces comes back as an exact copy.
Result<imaging::RgbaImage> auto_mosaic_rgba(const imaging::RgbaImage& image, const MosaicGlobalStyle& style,
                                            FaceMosaicManager& manager);

// Worker cap of the mosaic batch for `processors` (0: unknown): half of them, at most
// kMosaicWorkers.
inline constexpr std::size_t kMosaicWorkers = 3;
std::size_t mosaic_worker_cap(unsigned processors);

// The detection batch: one item per path in input order, each reported by `emit` as it is made.
// A cancel lets the detection in progress finish; every later path comes back cancelled.
std::vector<FaceDetectBatchItem> run_detect_batch(const std::vector<std::string>& paths, bool high_recall,
                                                  FaceMosaicManager& manager, const CancelFlag& cancel,
                                                  const std::function<void(const FaceDetectBatchItem&)>& emit);

std::vector<FaceMosaicBatchItem> process_batch_cancellable(const std::vector<FaceMosaicRequest>& requests,
                                                           const CancelFlag& cancel, FaceMosaicManager& manager,
                                                           const std::function<void(const FaceMosaicBatchItem&)>& emit);

}  // namespace velmora::mosaic
