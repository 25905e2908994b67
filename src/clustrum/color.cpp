#include "clustrum/color.h"

#include <fmt/format.h>

#include "clustrum/stop.h"

namespace velmora::clustrum {

std::string Color::to_hex_string() const { return fmt::format("#{:02X}{:02X}{:02X}", r, g, b); }

ColorImage ColorImage::new_w_h(std::size_t width, std::size_t height) {
  return ColorImage{std::vector<std::uint8_t>(width * height * 4, 0), width, height};
}

Color ColorImage::get_pixel(std::size_t x, std::size_t y) const {
  const std::size_t i = 4 * (y * width + x);
  if (i + 3 >= pixels.size()) stop_out_of_bounds(i + 3, pixels.size());
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

void ColorImage::set_pixel(std::size_t x, std::size_t y, Color c) {
  const std::size_t i = 4 * (y * width + x);
  if (i + 3 >= pixels.size()) stop_out_of_bounds(i + 3, pixels.size());
  pixels[i] = c.r;
  pixels[i + 1] = c.g;
  pixels[i + 2] = c.b;
  pixels[i + 3] = c.a;
}

void PixelRect::merge(const PixelRect& other) {
  if (other.is_empty()) return;
  if (is_empty()) {
    *this = other;
    return;
  }
  left = std::min(left, other.left);
  top = std::min(top, other.top);
  right = std::max(right, other.right);
  bottom = std::max(bottom, other.bottom);
}

}  // namespace velmora::clustrum
