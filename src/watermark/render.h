#pragma once
// Drawing a watermark onto an RGBA raster: one text or image mark at an anchor, or a rotated grid
// of marks over the whole image. Text goes through Pango with fontconfig, images and glyphs are
// composited by Cairo over a premultiplied copy of the raster.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"
#include "imaging/alpha.h"
#include "imaging/image.h"
#include "watermark/request.h"

namespace velmora::watermark {

// A decoded watermark picture ready for drawing: premultiplied R, G, B, A, sRGB, both sides ≥ 1.
// Immutable once made, so one batch shares it read-only between its workers.
struct PreparedWatermarkImage {
  imaging::PixelBytes pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
using SharedWatermarkImage = std::shared_ptr<const PreparedWatermarkImage>;

// Straight to premultiplied alpha over every whole pixel: (c × a + 127) / 255; alpha 0 clears the
// pixel. A trailing partial pixel stays zero.
imaging::PixelBytes premultiply_rgba(std::span<const std::uint8_t> rgba);

// Reads and decodes the picture at `path` (trimmed): upright, sRGB, premultiplied.
Result<PreparedWatermarkImage> load_watermark_image(std::string_view path);

// The marked raster; the input is left as it is. `prepared`, when given, is drawn for an image
// mark instead of opening `image_path`.
Result<imaging::RgbaImage> render_watermark_rgba(const imaging::RgbaImage& raster, const WatermarkConfig& config,
                                                 const PreparedWatermarkImage* prepared);

// The geometry the interface's live preview repeats exactly.
namespace geometry {

// The mark's size S in pixels on a W × H image: `size`, or that percent of the shorter side;
// always within 4..4096.
double mark_size(const WatermarkConfig& config, std::uint32_t width, std::uint32_t height);

struct Point {
  double x = 0;
  double y = 0;  // from the top edge
};
// The centre of a fixed mark of w × h turned by `radians`.
Point fixed_centre(const WatermarkConfig& config, double w, double h, double radians, std::uint32_t width,
                   std::uint32_t height);

struct TileGrid {
  double cell_w = 1;
  double cell_h = 1;
  int nx = 0;  // marks run from -nx to nx along the turned x axis
  int ny = 0;
};
inline constexpr int kMaxTilesPerHalfAxis = 400;
TileGrid tile_grid(const WatermarkConfig& config, double w, double h, std::uint32_t width, std::uint32_t height);

}  // namespace geometry

}  // namespace velmora::watermark
