#pragma once
// The stitch tool's two outputs: an encoded file under a free name, and a PNG in the cache that
// the clipboard takes.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/result.h"
#include "imaging/image.h"
#include "stitch/request.h"

namespace velmora::stitch {

inline constexpr std::string_view kClipboardDirName = "stitch-clipboard";

// Composes, encodes and writes; never onto one of the slot files. Blocking.
Result<StitchResult> stitch_to_file(const StitchRequest& request);

struct ClipboardRender {
  imaging::Bytes png;
  StitchClipboardResult result;
};

// Composes and encodes as PNG. Blocking.
Result<ClipboardRender> render_for_clipboard(const StitchClipboardRequest& request);
// "stitch-{ms}-{seq}.png", a new name on every call.
std::string clipboard_file_name();

}  // namespace velmora::stitch
