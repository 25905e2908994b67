#pragma once

#include <cstdint>
#include <string>

namespace velmora::rename {

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Width and height as displayed (after the EXIF orientation), 0 × 0 when unreadable; never decodes.
PixelSize displayed_pixel_size(const std::string& path);

}  // namespace velmora::rename
