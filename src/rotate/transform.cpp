// The eight turns and mirrors of a raster as one mapping from source to destination pixels,
// walked in square tiles so that quarter turns do not stride through memory a row at a time.
// Bands of tile rows go to the parallel loop: each writes its own destination pixels.

#include <algorithm>
#include <cstring>

#include "core/parallel.h"
#include "rotate/rotate.h"

namespace velmora::rotate {

namespace {

constexpr std::uint32_t kTile = 64;
// A memory-bound copy: a thread earns its start-up at about a million pixels.
constexpr double kPixelsPerThread = 1 << 20;

// Destination column X = ax0 + axx·x + axy·y and row Y = ay0 + ayx·x + ayy·y of source pixel (x, y).
struct Mapping {
  std::int64_t ax0, axx, axy;
  std::int64_t ay0, ayx, ayy;
  std::uint32_t width, height;  // of the destination
};

Mapping mapping_of(std::uint32_t w, std::uint32_t h, unsigned quarter_turns, bool flip_h, bool flip_v) {
  const std::int64_t wl = w, hl = h;
  Mapping m{};
  switch (quarter_turns) {
    case 0: m = {0, 1, 0, 0, 0, 1, w, h}; break;
    case 1: m = {hl - 1, 0, -1, 0, 1, 0, h, w}; break;         // (h−1−y, x)
    case 2: m = {wl - 1, -1, 0, hl - 1, 0, -1, w, h}; break;   // (w−1−x, h−1−y)
    default: m = {0, 0, 1, wl - 1, -1, 0, h, w}; break;        // (y, w−1−x)
  }
  if (flip_h) m = {std::int64_t{m.width} - 1 - m.ax0, -m.axx, -m.axy, m.ay0, m.ayx, m.ayy, m.width, m.height};
  if (flip_v) m = {m.ax0, m.axx, m.axy, std::int64_t{m.height} - 1 - m.ay0, -m.ayx, -m.ayy, m.width, m.height};
  return m;
}

}  // namespace

Result<imaging::RgbaImage> apply_transform(imaging::RgbaImage raster, std::uint16_t angle, bool flip_h, bool flip_v) {
  const unsigned remainder = angle % 360;
  if (remainder % 90 != 0) return fail("unsupported rotation angle: {}", remainder);
  const unsigned turns = remainder / 90;
  if (turns == 0 && !flip_h && !flip_v) return raster;

  const std::uint32_t w = raster.width, h = raster.height;
  const Mapping m = mapping_of(w, h, turns, flip_h, flip_v);
  auto out = imaging::RgbaImage::uninitialised(m.width, m.height);
  // The mapping is a signed permutation, so its inverse is its transpose: source column
  // x = axx·(X − ax0) + ayx·(Y − ay0) and row y = axy·(X − ax0) + ayy·(Y − ay0).
  const std::int64_t sw = w;
  const std::int64_t step_x = m.axx + m.axy * sw;  // source pixels per destination column
  const std::int64_t step_y = m.ayx + m.ayy * sw;  // per destination row
  const std::int64_t origin = -(m.axx * m.ax0 + m.ayx * m.ay0) - (m.axy * m.ax0 + m.ayy * m.ay0) * sw;
  const std::uint8_t* src = raster.pixels.data();
  std::uint8_t* dst = out.pixels.data();
  const std::uint32_t W = m.width, H = m.height;

  // Each band owns whole destination rows, so threads first touch their own fresh pages.
  const std::size_t bands = (H + kTile - 1) / kTile;
  parallel_for(bands, parallel_threads(bands, double(W) * H, kPixelsPerThread), [&](std::size_t band) {
    const std::uint32_t ty = static_cast<std::uint32_t>(band) * kTile;
    const std::uint32_t y_end = std::min(H, ty + kTile);
    for (std::uint32_t tx = 0; tx < W; tx += kTile) {
      const std::uint32_t x_end = std::min(W, tx + kTile);
      for (std::uint32_t y = ty; y < y_end; ++y) {
        std::uint8_t* d = dst + (std::size_t{y} * W + tx) * 4;
        std::int64_t s = origin + std::int64_t{tx} * step_x + std::int64_t{y} * step_y;
        for (std::uint32_t x = tx; x < x_end; ++x, d += 4, s += step_x) std::memcpy(d, src + s * 4, 4);
      }
    }
  });
  return out;
}

}  // namespace velmora::rotate
