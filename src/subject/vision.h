#pragma once
// The system vision requests (foreground masks, saliency, faces) do not exist on this platform:
// capabilities answer false and faces come back empty. The helpers that map their results back to
// source pixels are kept, pure, for any stand-in engine, and the downscale is shared with the
// background-removal engine.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/result.h"
#include "imaging/image.h"
#include "subject/detection.h"

namespace velmora::subject {

// A normalised rectangle (0..1 of the analysed image, origin at the lower-left corner) in source
// pixels, origin at the top-left.
struct NormalisedRect {
  double x = 0, y = 0, width = 0, height = 0;
};
SubjectRect vision_rect_to_pixels(const NormalisedRect& r, std::uint32_t width, std::uint32_t height);

// A one-channel 32-bit float mask: rows `bytes_per_row` apart.
struct FloatMaskView {
  const std::uint8_t* base = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t bytes_per_row = 0;
};
struct MaskStats {
  SubjectRect bounds;  // source pixels
  SubjectPoint centroid;
  double coverage = 0;  // of the mask's own pixels
};
// Values that are finite and at least 0.5 count, weighted by min(v, 1); none when none counts or
// the view is unusable (no base, an empty side, rows shorter than the width).
std::optional<MaskStats> mask_buffer_stats(const FloatMaskView& mask, std::uint32_t width, std::uint32_t height);

// A copy when `longest` already covers the image; else shrunk (bilinear, alpha-weighted) so that
// its longer side is `longest`.
Result<imaging::RgbaImage> downscale_for_detection(const imaging::RgbaImage& image, std::uint32_t longest);

// Faces in source pixels: none here, where no face request exists.
Result<std::vector<SubjectRect>> detect_faces(const imaging::RgbaImage& image);

}  // namespace velmora::subject
