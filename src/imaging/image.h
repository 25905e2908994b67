#pragma once
// The rasters every tool passes between the decoders, its own work and the encoders.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace velmora::imaging {

// Pixel memory comes zeroed from calloc, and new elements are not written again: a large buffer
// arrives as fresh zero pages at no cost, and a codec that leaves part of a damaged image
// unwritten cannot carry earlier memory contents into an output.
template <class T>
struct UninitAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = UninitAllocator<U>;
  };
  UninitAllocator() = default;
  template <class U>
  UninitAllocator(const UninitAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n == 0) n = 1;
    void* p = std::calloc(n, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  template <class U>
  bool operator==(const UninitAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using PixelBytes = std::vector<std::uint8_t, UninitAllocator<std::uint8_t>>;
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

// A background colour for flattening; tools default to white.
struct Rgb {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kWhite{255, 255, 255};

}  // namespace velmora::imaging
