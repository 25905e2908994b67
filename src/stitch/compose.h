#pragma once
// The stitch compositor: a list of placed images onto one RGBA canvas. Every position arrives
// final from the interface's layout; this only validates, frames, resamples, rounds and pastes.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/result.h"
#include "core/work_limiter.h"
#include "imaging/image.h"
#include "imaging/output_format.h"
#include "imaging/resample.h"
#include "stitch/request.h"

namespace velmora::stitch {

inline constexpr std::uint64_t kMaxCanvasPixels = 100'000'000;

struct StitchCanvas {
  // The canvas's share of the image work bound, held until the canvas is encoded and gone
  // (declared first, so it is released last).
  WorkLimiter::Permit work;
  imaging::RgbaImage image;  // straight alpha, sRGB, exactly the requested size
  imaging::RgbImage rgb;     // instead of `image`, from compose_jpeg_canvas
  std::vector<StitchWarning> warnings;
  imaging::Rgb background;  // what a format without alpha is flattened onto
};

struct CanvasSpec {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::string> background;
  bool transparent_background = false;
  imaging::OutputFormat format = imaging::OutputFormat::Png;
};

// Reads and composes every slot in list order; any failure ends the whole call.
Result<StitchCanvas> compose_canvas(const CanvasSpec& spec, const std::vector<StitchSlot>& slots);
// The same into `rgb` for a JPEG output: that canvas is opaque, so this is compose_canvas's
// result flattened, byte for byte, without the RGBA canvas or the flattening copy.
Result<StitchCanvas> compose_jpeg_canvas(const CanvasSpec& spec, const std::vector<StitchSlot>& slots);

// Appends a warning unless one with the same code is already there.
void push_warning_once(std::vector<StitchWarning>& warnings, StitchWarningCode code, std::string detail);

// The image (or the box of it) at exactly width × height, Lanczos 3 with premultiplied alpha; a
// plain copy when there is no box and the size is unchanged.
Result<imaging::RgbaImage> resample_rgba(const imaging::RgbaImage& image, std::uint32_t width, std::uint32_t height,
                                         const std::optional<imaging::SourceBox>& box);

// The steps of one slot, apart for testing.
imaging::RgbaImage orient(imaging::RgbaImage image, std::uint16_t rotate, bool flip_h, bool flip_v);

struct ContainFit {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t offset_x = 0;
  std::uint32_t offset_y = 0;
};
ContainFit contain_fit(std::uint32_t iw, std::uint32_t ih, std::uint32_t sw, std::uint32_t sh);
imaging::SourceBox cover_box(std::uint32_t iw, std::uint32_t ih, std::uint32_t sw, std::uint32_t sh, double pan_x,
                             double pan_y, double zoom);

// Scales alpha outside the rounded corners of radius `radius` (capped at half the short side).
void round_corners(imaging::RgbaImage& image, std::uint32_t radius);

// Straight-alpha source-over of `image` onto `canvas` with its top left at (x, y); the image
// must lie inside the canvas. An RGB canvas counts as opaque.
void paste_over(imaging::RgbaImage& canvas, const imaging::RgbaImage& image, std::uint32_t x, std::uint32_t y);
void paste_over(imaging::RgbImage& canvas, const imaging::RgbaImage& image, std::uint32_t x, std::uint32_t y);

}  // namespace velmora::stitch
