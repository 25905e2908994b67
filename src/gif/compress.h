#pragma once
// The compress tool's GIF path: recompression of a GIF file through the GIF tool.

#include <cstdint>
#include <optional>
#include <string>

#include "compress/request.h"
#include "core/cancel.h"
#include "core/result.h"

namespace velmora::gif {

// quality as sent (clamped inside); the result holds the bytes to write, never a file.
Result<compress::CompressedImage> compress_gif(const std::string& path, std::uint8_t quality,
                                               std::optional<std::uint64_t> target_bytes, const CancelFlag& cancel);

}  // namespace velmora::gif
