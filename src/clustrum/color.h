#pragma once
// Colours and RGBA rasters of the tracing library, with the rectangles that bound pixel sets.

#include <cstdint>
#include <string>
#include <vector>

#include "core/pixel_bytes.h"

namespace velmora::clustrum {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color&) const = default;
  bool all_zero() const { return r == 0 && g == 0 && b == 0 && a == 0; }
  // "#RRGGBB", upper-case; alpha is not written.
  std::string to_hex_string() const;
  void append_hex(std::string& out) const;  // the same text appended
};

// Four bytes a pixel (r, g, b, a), rows top to bottom.
struct ColorImage {
  PixelBytes pixels;
  std::size_t width = 0;
  std::size_t height = 0;

  static ColorImage new_w_h(std::size_t width, std::size_t height);
  Color get_pixel(std::size_t x, std::size_t y) const;
  void set_pixel(std::size_t x, std::size_t y, Color color);
};

// Right and bottom exclusive.
struct PixelRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool is_empty() const { return left == right && top == bottom; }
  std::int32_t width() const { return right - left; }
  std::int32_t height() const { return bottom - top; }
  // Inline: called for every pixel a labelling or a clustering adds.
  void add_pixel(std::int32_t x, std::int32_t y) {
    if (is_empty()) {
      *this = {x, y, x + 1, y + 1};
      return;
    }
    if (x < left) left = x;
    else if (x + 1 > right) right = x + 1;
    if (y < top) top = y;
    else if (y + 1 > bottom) bottom = y + 1;
  }
  void merge(const PixelRect& other);
};

}  // namespace velmora::clustrum
