#pragma once
// The compress tool's GIF path: recompression of a GIF file through the GIF tool. It answers its
// own record; the compress tool adapts it, so this module includes nothing of compress.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cancel.h"

namespace velmora::gif {

// The bytes to write (never a file) and what the compress tool reports of them.
struct RecompressedGif {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> warnings;
  std::uint16_t palette_size = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t quality = 0;  // clamped to 10..100
  bool lossless = false;
};

// quality as sent (clamped inside); Cancelled when the flag stops the pipeline.
Cancellable<RecompressedGif> compress_gif(const std::string& path, std::uint8_t quality,
                                          std::optional<std::uint64_t> target_bytes, const CancelFlag& cancel);

}  // namespace velmora::gif
