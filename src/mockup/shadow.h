#pragma once
// Device shadows: a wide key shadow offset downwards and a tight contact shadow, from a coverage
// mask (raster frames, transparent cards) on a reduced grid, or analytically from a rounded
// rectangle (shells, opaque cards, screen windows).

#include <cstdint>
#include <optional>
#include <vector>

#include "mockup/raster.h"
#include "mockup/request.h"

namespace velmora::mockup {

struct ShadowParams {
  double opacity = 0, blur_ratio = 0, offset_y_ratio = 0;
};

std::optional<ShadowParams> resolve_shadow(const MockupShadowConfig& config);

void draw_mask_shadow(RgbaImage& canvas, const std::vector<std::uint8_t>& mask, std::uint32_t mask_w,
                      std::uint32_t mask_h, double x, double y, double w, double h, const MockupShadowConfig& config,
                      double angle_deg);

void draw_rect_shadow(RgbaImage& canvas, double x, double y, double w, double h, const MockupShadowConfig& config,
                      double corner_radius, double angle_deg);

// The fixed shadow under a screen window.
inline constexpr MockupShadowConfig kWindowShadow{MockupShadowPreset::Soft, 0.34f, 0.032f, 0.018f};

}  // namespace velmora::mockup
