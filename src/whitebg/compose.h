#pragma once
// The shop image: the subject cropped to its visible pixels, scaled to a share of a canvas of a
// preset size, placed at the centre or an offset, and laid over a plain colour, optionally with a
// soft flat-lay shadow under it. The result is always opaque.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/cancel.h"
#include "core/result.h"
#include "imaging/encode.h"
#include "imaging/image.h"
#include "whitebg/request.h"

namespace velmora::removebg {
class RemoveBgManager;
}

namespace velmora::whitebg {

inline constexpr std::uint64_t kCanvasPixelLimit = 100'000'000;
// Alpha at or above it counts as subject when cropping.
inline constexpr std::uint8_t kSubjectAlpha = 11;

// The subject's left and top edges and its placed size, in canvas pixels.
struct Placement {
  float x = 0;
  float y = 0;
  float tw = 0;
  float th = 0;
};

struct CanvasSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Halves away from zero, as every rounding of the composition.
inline float round_half_away(float v) { return std::round(v); }

// The bounding box of the pixels whose alpha is 11 or more, copied with all four channels.
// "No foreground subject detected after cutout" when there is none.
Result<imaging::RgbaImage> crop_to_subject(const imaging::RgbaImage& image);

// The preset's size; "original" is the source's own, each side at least 1.
CanvasSize canvas_size(CanvasPreset preset, std::uint32_t source_width, std::uint32_t source_height);

// The subject of sw × sh fitted into contentRatio of the canvas, shifted by the offsets.
Placement place_subject(std::uint32_t sw, std::uint32_t sh, CanvasSize canvas, float content_ratio, float offset_x,
                        float offset_y);

// A transparent canvas with the subject resampled (Lanczos 3, alpha-weighted) to its placed size
// and copied in at the rounded position; what falls outside the canvas is dropped.
Result<imaging::RgbaImage> resize_subject(const imaging::RgbaImage& subject, CanvasSize canvas,
                                          const Placement& placement);

imaging::RgbImage composite_without_shadow(const imaging::RgbaImage& layer, imaging::Rgb background);
// The shadow darkens the background only; the subject is laid over it unchanged.
imaging::RgbImage composite_with_shadow(const imaging::RgbaImage& layer, const std::vector<float>& shadow,
                                        imaging::Rgb background);

// The subject layer over the background with the framing's shadow (when it asks for one). The
// cancel flag is looked at after the shadow.
Cancellable<imaging::RgbImage> compose(const imaging::RgbaImage& subject, CanvasSize canvas, const Framing& framing,
                                       imaging::Rgb background, const CancelFlag& cancel);

// The pipeline's step: an opaque RGBA canvas. With autoCutout (and a source not already cut out)
// the subject is cut out on the background-removal manager; otherwise the source's own alpha
// decides what the subject is. Cancel checks between the phases stop it as cancelled; an empty
// flag is never set.
Cancellable<imaging::RgbaImage> process_white_bg_rgba(removebg::RemoveBgManager* manager,
                                                      const std::optional<std::filesystem::path>& model_path,
                                                      const std::optional<std::filesystem::path>& coreml_cache,
                                                      const imaging::RgbaImage& source, bool alpha_ready,
                                                      const WhiteBgStepConfig& config, const CancelFlag& cancel);

}  // namespace velmora::whitebg
