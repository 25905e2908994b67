#pragma once
// Small images for the outline tests: written as PNG files and prepared without the cut-out model.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "imaging/encode.h"
#include "outline/prepare.h"
#include "removebg/manager.h"

namespace velmora::outline::test {

struct Rgba {
  std::uint8_t r, g, b, a;
};

inline void write_png(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h,
                      const std::function<Rgba(std::uint32_t, std::uint32_t)>& pixel) {
  auto image = imaging::RgbaImage::uninitialised(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const Rgba p = pixel(x, y);
      std::uint8_t* o = image.pixels.data() + (std::size_t{y} * w + x) * 4;
      o[0] = p.r, o[1] = p.g, o[2] = p.b, o[3] = p.a;
    }
  const auto png = imaging::encode_png_bytes(image).value();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}

// A red square `side` pixels across centred on a transparent w × h canvas.
inline void write_square(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h, std::uint32_t side) {
  const std::uint32_t x0 = (w - side) / 2, y0 = (h - side) / 2;
  write_png(path, w, h, [&](std::uint32_t x, std::uint32_t y) {
    const bool in = x >= x0 && x < x0 + side && y >= y0 && y < y0 + side;
    return in ? Rgba{220, 30, 30, 255} : Rgba{0, 0, 0, 0};
  });
}

inline PreparedOutline prepare_plain(const std::filesystem::path& path, float smoothness = 0) {
  removebg::RemoveBgManager removebg;
  return prepare_outline_canvas(removebg, std::nullopt, path.string(), smoothness, false, true).value();
}

// The rendered pixel at work position (wx, wy).
inline Rgba pixel_at(const imaging::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace velmora::outline::test
