#include "gif/dimensions.h"

#include <cstring>
#include <fstream>

namespace velmora::gif {

std::optional<std::pair<std::uint16_t, std::uint16_t>> read_gif_dimensions(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char head[10];
  if (!file.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  if (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0) return std::nullopt;
  const std::uint16_t width = static_cast<std::uint16_t>(head[6] | head[7] << 8);
  const std::uint16_t height = static_cast<std::uint16_t>(head[8] | head[9] << 8);
  if (width == 0 || height == 0) return std::nullopt;
  return std::pair{width, height};
}

}  // namespace velmora::gif
