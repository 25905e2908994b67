#pragma once
// The rasters every tool passes between the decoders, its own work and the encoders.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "core/pixel_bytes.h"

namespace velmora::imaging {

using velmora::PixelBytes;
using velmora::UninitAllocator;
using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// 8-bit pixels of `Channels` bytes, rows top to bottom, no padding: width × height × Channels.
template <unsigned Channels>
struct Raster {
  static constexpr unsigned channels = Channels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelBytes pixels;

  // A raster of the given size whose bytes are left for the caller to write.
  static Raster uninitialised(std::uint32_t w, std::uint32_t h) {
    return {w, h, PixelBytes(static_cast<std::size_t>(w) * h * Channels)};
  }
  std::size_t stride() const { return static_cast<std::size_t>(width) * Channels; }
};

// R, G, B, A with straight alpha: what the decoders make and the tools work on.
using RgbaImage = Raster<4>;
// R, G, B: what flattening makes and the JPEG encoder takes.
using RgbImage = Raster<3>;
// One grey level a pixel: a plain grey source kept as stored (see decode_image_bytes_keep_grey).
using GreyImage = Raster<1>;

// A background colour for flattening; tools default to white.
struct Rgb {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kWhite{255, 255, 255};

}  // namespace velmora::imaging
