#pragma once
// The stitch tool's two outputs: an encoded file under a free name, and a PNG in the cache that
// the clipboard takes.

#include <cstdint>
#include <filesystem>

#include "core/result.h"
#include "stitch/request.h"

namespace velmora::stitch {

inline constexpr std::string_view kClipboardDirName = "stitch-clipboard";

// Composes, encodes and writes; never onto one of the slot files. Blocking.
Result<StitchResult> stitch_to_file(const StitchRequest& request);

struct ClipboardRender {
  std::filesystem::path path;  // the PNG written, for the caller to copy and then remove
  StitchClipboardResult result;
};

// Composes as PNG into "stitch-{ms}-{seq}.png" in `dir` (created when missing). Blocking.
Result<ClipboardRender> render_for_clipboard(const std::filesystem::path& dir, const StitchClipboardRequest& request);

}  // namespace velmora::stitch
