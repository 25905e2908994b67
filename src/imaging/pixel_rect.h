#pragma once
// A rectangle in image pixels: left and top edge, width and height. The GIF tool crops with it
// and the cutout frames its previews with it; both read and write it with the same field table.

#include <cstdint>
#include <string_view>
#include <tuple>

#include "core/json_shape.h"
#include "core/json_typescript.h"
#include "core/json_write.h"

namespace velmora::imaging {

struct PixelRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace velmora::imaging

namespace velmora::json {

template <>
struct Record<imaging::PixelRect> {
  using R = imaging::PixelRect;
  // The name the readers' error texts have always given it, in both tools.
  static constexpr std::string_view expecting = "struct GifCropRect";
  static constexpr auto fields =
      std::tuple{req("x", &R::x), req("y", &R::y), req("width", &R::width), req("height", &R::height)};
};

}  // namespace velmora::json
