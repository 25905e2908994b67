#pragma once
// Canvas backgrounds: transparent, solid, two-colour gradient, the built-in art presets (one
// linear gradient under radial layers, from the table the interface embeds too) and a picture
// filled to cover, optionally blurred. Gradients are dithered before quantising.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/result.h"
#include "mockup/raster.h"
#include "mockup/request.h"

namespace velmora::mockup {

struct ParsedLinearStop {
  float pos = 0, r = 0, g = 0, b = 0;
};
struct ParsedRadialStop {
  float pos = 0, r = 0, g = 0, b = 0, alpha = 0;
};
struct ParsedRadialLayer {
  std::vector<ParsedRadialStop> stops;
  float cx = 0, cy = 0, inv_rx = 1, inv_ry = 1;
};
struct ParsedArtPreset {
  float angle = 0;
  std::vector<ParsedLinearStop> linear;
  std::vector<ParsedRadialLayer> radials;
};

// Built once per process, on first use.
const std::map<std::string, ParsedArtPreset>& art_background_presets();

Result<RgbaImage> paint_background(std::uint32_t width, std::uint32_t height, const MockupBackgroundConfig& config);

void blur_image_rgb(RgbaImage& image, double sigma);

}  // namespace velmora::mockup
