#pragma once
// The GIF editor's jobs: a preview rendered into the preview folder, and an export written by
// the shared output writer. Each is the one current GIF job while it runs.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cancel.h"
#include "core/result.h"
#include "gif/manager.h"
#include "gif/request.h"
#include "imaging/reencode.h"

namespace velmora::gif {

inline constexpr std::chrono::seconds kPreviewTimeout{30};
inline constexpr std::chrono::seconds kExportTimeout{180};

// Whole milliseconds since `start`, as the answers report them.
inline std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start) {
  return imaging::elapsed_ms_since(start);
}

Cancellable<GifRenderResult> preview_gif(const std::string& input, const std::vector<PathString>& inputs,
                                         const GifEditParams& params, const std::filesystem::path& preview_dir,
                                         GifManager& manager);

Cancellable<GifRenderResult> export_gif(const GifExportRequest& request, const std::filesystem::path& work_dir,
                                        GifManager& manager);

}  // namespace velmora::gif
