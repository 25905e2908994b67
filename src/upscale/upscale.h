#pragma once
// The upscale tool's roads: a batch of files, each decoded, enlarged tile by tile on the
// manager's session with a progress event after each tile, encoded and written, strictly one
// after another; and the pipeline's step, the same enlargement of an image in memory.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/cancel.h"
#include "core/result.h"
#include "imaging/image.h"
#include "upscale/manager.h"
#include "upscale/request.h"
#include "upscale/tiles.h"

namespace velmora::upscale {

using ProgressSink = std::function<void(const UpscaleProgress&)>;

// One file; `emit` receives its "running" tile events, numbered `index`. Stops as cancelled
// when the flag is set before a tile or after the last one; nothing is written before the end.
Cancellable<UpscaleOutcome> upscale_file(UpscaleManager& manager, const std::filesystem::path& model_path,
                                         const std::optional<std::filesystem::path>& cache_dir,
                                         const UpscaleRequest& request, const CancelFlag& cancel, std::size_t index,
                                         const ProgressSink& emit);

// Every request in order on the calling thread, one model path per request; `emit` receives every
// progress event.
std::vector<UpscaleBatchItem> run_upscale_batch(const std::vector<UpscaleRequest>& requests,
                                                const std::vector<std::filesystem::path>& model_paths,
                                                const std::optional<std::filesystem::path>& cache_dir,
                                                UpscaleManager& manager, const CancelFlag& cancel,
                                                const ProgressSink& emit);

struct UpscaledImage {
  imaging::RgbaImage image;
  std::string provider;
};

// The pipeline's upscale step: `on_progress` gets (done, total) tile counts.
Cancellable<UpscaledImage> upscale_rgba(UpscaleManager& manager, const std::filesystem::path& model_path,
                                        const std::optional<std::filesystem::path>& cache_dir,
                                        const imaging::RgbaImage& image, UpscaleScale scale, const CancelFlag& cancel,
                                        const TileProgress& on_progress);

}  // namespace velmora::upscale
