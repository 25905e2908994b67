#pragma once
// The flat-lay shadow: the placed subject's silhouette drawn on a reduced work grid, shifted away
// from the light and blurred three times with growing offsets and blurs, the three layers
// multiplied together as transmittances. The answer is the darkening of the background at each
// canvas pixel, 0 meaning none.

#include <vector>

#include "imaging/image.h"
#include "whitebg/compose.h"

namespace velmora::whitebg {

struct ShadowLight {
  float azimuth = 315;
  float elevation = 62;
  float intensity = 0.58f;
  float softness = 0.48f;
};

// Normalised odd-length weights for k = −R..R; the single weight 1 below sigma 0.3; R at most 96.
std::vector<float> gaussian_kernel(float sigma);

// W × H floats in [0, 1]. Never fails: intensities at or below 0.001 answer zeros at once.
std::vector<float> render_flat_lay_shadow(const imaging::RgbaImage& subject, CanvasSize canvas,
                                          const Placement& placement, const ShadowLight& light);

}  // namespace velmora::whitebg
