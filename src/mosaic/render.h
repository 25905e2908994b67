#pragma once
// The region renderer: covers each region of an RGBA image with a mosaic, a blur, a solid colour
// or a sticker, inside an ellipse, a rounded rectangle or a rectangle, with optional padding and
// a soft edge. Every effect samples the untouched source, so overlapping regions never compound;
// stickers are drawn after everything else. Pixels outside every region's window are copied
// byte for byte.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/result.h"
#include "imaging/image.h"
#include "mosaic/request.h"

namespace velmora::mosaic {

using StickerMap = std::map<std::string, imaging::RgbaImage, std::less<>>;

// A value the image's integer geometry can use: NaN is `lo`, anything else clamped to [lo, hi].
std::int64_t saturate(double v, std::int64_t lo, std::int64_t hi);

// The mosaic cell side and the blur's sigma for a grown box whose smaller side is `s`.
std::int64_t mosaic_cell(double s, double intensity, bool adaptive);
double blur_sigma(double s, double intensity, bool adaptive);
// The three box radii that approximate a Gaussian of `sigma`.
std::array<int, 3> box_radii(double sigma);

// A region grown by the padding: left, top, width, height.
struct ExpandedRect {
  double ex, ey, ew, eh;
};

// `sticker` scaled to cover `e`, centred on it, turned by `angle` radians clockwise on screen,
// drawn source-over.
void draw_sticker(imaging::RgbaImage& out, const imaging::RgbaImage& sticker, const ExpandedRect& e, double angle);

imaging::RgbaImage render_regions(const imaging::RgbaImage& image, const MosaicGlobalStyle& style,
                                  const std::vector<MosaicRegion>& regions, const StickerMap& custom);

// The sixteen built-in stickers, decoded once per process.
const StickerMap& builtin_stickers();
// The ids in the palette's order.
const std::vector<std::string>& builtin_sticker_ids();

// Every custom sticker path the style or the regions name, read and decoded; the first failure
// ends it ("cannot read custom sticker {}: {}", or the decoder's text).
Result<StickerMap> load_custom_stickers(const MosaicGlobalStyle& style, const std::vector<MosaicRegion>& regions);

}  // namespace velmora::mosaic
