#pragma once
// The Cairo and Pango side of the renderer: everything checked, only drawing left.

#include "core/result.h"
#include "imaging/image.h"
#include "watermark/render.h"

namespace velmora::watermark {

struct MarkSpec {
  const WatermarkConfig* config = nullptr;
  const PreparedWatermarkImage* image = nullptr;  // set for image marks
  imaging::Rgb color = imaging::kWhite;
  double size = 48;     // S, already clamped
  double radians = 0;   // clockwise on the output
  double opacity = 1;   // 0 < opacity ≤ 1
};

Result<imaging::RgbaImage> draw_marks(const imaging::RgbaImage& raster, const MarkSpec& spec);

}  // namespace velmora::watermark
