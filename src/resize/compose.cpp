/*
 * Carries out a resize plan on pixels. resample_rgba cuts and scales the source, compose_canvas
 * lays the result on a larger or smaller canvas, and apply_manual_transform turns and mirrors an
 * image through the EXIF orientation code. The first two take sizes, crop and offsets from the
 * plan as they stand.
 */
#include <cstring>

#include "imaging/orientation.h"
#include "imaging/resample.h"
#include "resize/resize.h"

namespace velmora::resize {
namespace {

imaging::ResampleKernel kernel_of(ResampleFilter f) {
  switch (f) {
    case ResampleFilter::Lanczos3: return imaging::ResampleKernel::Lanczos3;
    case ResampleFilter::CatmullRom: return imaging::ResampleKernel::CatmullRom;
    case ResampleFilter::Mitchell: return imaging::ResampleKernel::Mitchell;
    case ResampleFilter::Nearest: return imaging::ResampleKernel::Nearest;
  }
  // Reached only by a value outside the four enumerators.
  return imaging::ResampleKernel::Lanczos3;
}

}  // namespace

Result<imaging::RgbaImage> resample_rgba(const imaging::RgbaImage& source, const ResizePlan& plan,
                                         ResampleFilter filter, unsigned threads) {
  const bool whole = plan.kind == ResizePlan::Kind::ResizeOnly;
  // The shortcut is for whole-image plans only: a crop whose output happens to match the source
  // size still has to be cut and scaled.
  if (whole && plan.resized_width == source.width && plan.resized_height == source.height) return source;
  imaging::ResampleOptions options;
  options.kernel = kernel_of(filter);
  options.threads = threads;
  // The crop edges stay fractional here, so no rounding shifts the cut.
  if (!whole) options.box = imaging::SourceBox{plan.crop.left, plan.crop.top, plan.crop.width, plan.crop.height};
  return imaging::resample(source, plan.resized_width, plan.resized_height, options);
}

imaging::RgbaImage compose_canvas(imaging::RgbaImage resampled, const ResizePlan& plan, bool transparency_allowed,
                                  imaging::Rgb bg) {
  // Equal sizes return the image untouched, alpha included; blending with bg happens only when a
  // new canvas is built.
  if (plan.canvas_width == resampled.width && plan.canvas_height == resampled.height) return resampled;
  // The pixels start out undefined, so one of the two fills below must cover the whole canvas
  // before the image is laid on it.
  imaging::RgbaImage canvas = imaging::RgbaImage::uninitialised(plan.canvas_width, plan.canvas_height);
  const bool transparent = plan.transparent_pad && transparency_allowed;
  const std::uint8_t fill[4] = {bg.r, bg.g, bg.b, 255};
  if (transparent) {
    std::memset(canvas.pixels.data(), 0, canvas.pixels.size());
  } else {
    for (std::size_t i = 0; i < canvas.pixels.size(); i += 4) std::memcpy(&canvas.pixels[i], fill, 4);
  }
  // Clipped to the canvas: a plan made by the planner always fits, a hand-made one must not overrun.
  const std::uint32_t x0 = std::min(plan.offset_x, canvas.width), y0 = std::min(plan.offset_y, canvas.height);
  // x0 is at most the canvas width, so the subtraction cannot wrap; an offset beyond the edge
  // gives w = 0 and nothing is copied.
  const std::uint32_t w = std::min(resampled.width, canvas.width - x0);
  const std::uint32_t h = std::min(resampled.height, canvas.height - y0);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* s = resampled.pixels.data() + std::size_t(y) * resampled.stride();
    std::uint8_t* d = canvas.pixels.data() + (std::size_t(y0 + y) * canvas.width + x0) * 4;
    if (transparent) {
      // The source alpha is kept, as there is no colour beneath to blend with.
      std::memcpy(d, s, std::size_t(w) * 4);
      continue;
    }
    for (std::uint32_t x = 0; x < w; ++x, s += 4, d += 4) {
      const unsigned a = s[3];
      if (a == 255) {
        std::memcpy(d, s, 4);
        continue;
      }
      // Adding 127 rounds to nearest instead of down. Black at alpha 128 over a white fill gives
      // (255 * 127 + 0 + 127) / 255 = 127.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((fill[c] * (255 - a) + s[c] * a + 127) / 255);
      d[3] = 255;
    }
  }
  return canvas;
}

// Turns first and mirrors second, so the flips apply to the axes of the turned image. A rotate of
// 450 becomes 90, index 1, orientation 6.
Result<imaging::RgbaImage> apply_manual_transform(imaging::RgbaImage raster, std::uint16_t rotate, bool flip_h,
                                                  bool flip_v) {
  const unsigned turn = rotate % 360;
  if (turn % 90 != 0) return fail("unsupported rotation angle: {}", turn);
  // The EXIF orientations that turn clockwise (6, 3, 8) and mirror (2 left-right, 4 top-bottom).
  constexpr std::uint16_t kTurn[] = {1, 6, 3, 8};
  raster = imaging::apply_exif_orientation(std::move(raster), kTurn[turn / 90]);
  // Both mirrors together equal a half turn, so one pass with orientation 3 does the work of two.
  if (flip_h && flip_v) return imaging::apply_exif_orientation(std::move(raster), 3);
  if (flip_h) return imaging::apply_exif_orientation(std::move(raster), 2);
  if (flip_v) return imaging::apply_exif_orientation(std::move(raster), 4);
  return raster;
}

}  // namespace velmora::resize
