/*
 * Reads the screen size straight from the fixed GIF header, without parsing any frames.
 */
#include "gif/dimensions.h"

#include <cstring>

namespace velmora::gif {

std::optional<std::pair<std::uint16_t, std::uint16_t>> read_gif_dimensions(const SourceFile& file) {
  const auto head = file.read_prefix(10);
  if (!head || head->size() < 10) return std::nullopt;
  const std::uint8_t* h = head->data();
  if (std::memcmp(h, "GIF87a", 6) != 0 && std::memcmp(h, "GIF89a", 6) != 0) return std::nullopt;
  // Both sides are stored low byte first: bytes 0x40 0x01 give 64 + 256 = 320.
  const std::uint16_t width = static_cast<std::uint16_t>(h[6] | h[7] << 8);
  const std::uint16_t height = static_cast<std::uint16_t>(h[8] | h[9] << 8);
  if (width == 0 || height == 0) return std::nullopt;
  return std::pair{width, height};
}

}  // namespace velmora::gif
