/*
 * Gives the clustering its colour text, pixel access and bounding boxes, addressing pixels by
 * column and row in one flat byte buffer.
 */
#include "clustrum/color.h"

#include "clustrum/stop.h"

namespace velmora::clustrum {

std::string Color::to_hex_string() const {
  std::string out;
  append_hex(out);
  return out;
}

void Color::append_hex(std::string& out) const {
  constexpr char kDigits[] = "0123456789ABCDEF";
  // Seven characters with no terminator, hence the explicit length in the append.
  const char text[7] = {
      '#', kDigits[r >> 4], kDigits[r & 15], kDigits[g >> 4], kDigits[g & 15], kDigits[b >> 4], kDigits[b & 15]};
  out.append(text, 7);
}

ColorImage ColorImage::new_w_h(std::size_t width, std::size_t height) {
  return ColorImage{PixelBytes(width * height * 4, 0), width, height};
}

Color ColorImage::get_pixel(std::size_t x, std::size_t y) const {
  const std::size_t i = 4 * (y * width + x);
  // Testing the alpha offset covers all four bytes: in a 2 by 2 image pixel (1, 1) spans 12 to 15,
  // below 16.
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
  // Taking minima against an empty rectangle at 0, 0 would drag left and top to the origin.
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
