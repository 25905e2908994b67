/*
 * Turns a raster and a mark configuration into a new, marked raster. The configuration is
 * validated first, then reduced to what drawing needs: a size in pixels, an angle in radians, an
 * opacity of 0..1, and a picture or a parsed colour. Those values travel in a MarkSpec to
 * draw_marks, which produces the result. The geometry functions work on plain numbers and touch no
 * pixels, so placement can be computed without a raster.
 */
#include "watermark/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/source_file.h"
#include "core/text.h"
#include "imaging/decode.h"
#include "imaging/hex_color.h"
#include "watermark/draw.h"

namespace velmora::watermark {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

}  // namespace

// Adding 127 before the division rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 =
// 100. Fully opaque pixels are copied whole, since multiplying by 255 / 255 changes nothing.
imaging::PixelBytes premultiply_rgba(std::span<const std::uint8_t> rgba) {
  imaging::PixelBytes out(rgba.size(), 0);
  const std::size_t whole = rgba.size() / 4 * 4;
  for (std::size_t i = 0; i < whole; i += 4) {
    const unsigned a = rgba[i + 3];
    // The buffer starts zeroed, so skipping the pixel is what drops the colour hidden under alpha
    // 0.
    if (a == 0) continue;
    if (a == 255) {
      std::memcpy(&out[i], &rgba[i], 4);
      continue;
    }
    for (int c = 0; c < 3; ++c) out[i + c] = static_cast<std::uint8_t>((rgba[i + c] * a + 127) / 255);
    out[i + 3] = static_cast<std::uint8_t>(a);
  }
  return out;
}

Result<PreparedWatermarkImage> load_watermark_image(std::string_view path) {
  const std::string trimmed(text::trim_unicode(path));
  if (trimmed.empty()) return fail("watermark image path is empty");
  // The shared reader's "cannot read {display}: {reason}" names the file as a watermark image.
  ResolvedPath source = name_path(trimmed);
  source.display = "watermark image " + source.display;
  auto bytes = read_source(source);
  if (!bytes) return fail(std::move(bytes).error());
  auto decoded = imaging::decode_image_bytes(*bytes, /*keep_wide_gamut=*/false);
  if (!decoded) return fail("cannot decode watermark image: {}", decoded.error());
  if (decoded->rgba.width == 0 || decoded->rgba.height == 0) return fail("watermark image has zero dimensions");
  return PreparedWatermarkImage{premultiply_rgba(decoded->rgba.pixels), decoded->rgba.width, decoded->rgba.height};
}

namespace geometry {

double mark_size(const WatermarkConfig& c, std::uint32_t width, std::uint32_t height) {
  // Ten percent of a 4000 × 3000 image is 300 px. A valid percent can still leave the pixel range,
  // so the clamp follows: 1% of a 200 px side is 2 and becomes 4.
  const double s = c.size_mode == WatermarkSizeMode::Percent ? std::min(width, height) * c.size / 100.0 : c.size;
  return std::clamp(s, 4.0, 4096.0);
}

Point fixed_centre(const WatermarkConfig& c, double w, double h, double radians, std::uint32_t width,
                   std::uint32_t height) {
  // Absolute values give the upright box around the turned mark whatever the sign of the angle:
  // 100 × 20 turned by 90° needs about 20 × 100. The margin is then measured from that box, not
  // from the unturned mark.
  const double cs = std::abs(std::cos(radians)), sn = std::abs(std::sin(radians));
  const double bw = w * cs + h * sn;
  const double bh = w * sn + h * cs;
  const double m = std::max(c.margin, 0.0);
  // Right is 5, so column 2 and row 1. With W = 1000, a margin of 24 and a box 100 wide, x is 1000
  // - 24 - 50 = 926. A middle column or row ignores the margin.
  const auto index = static_cast<int>(c.anchor);
  const int column = index % 3, row = index / 3;
  const double W = width, H = height;
  const double x = column == 0 ? m + bw / 2 : column == 1 ? W / 2 : W - m - bw / 2;
  const double y = row == 0 ? m + bh / 2 : row == 1 ? H / 2 : H - m - bh / 2;
  return {x, y};
}

TileGrid tile_grid(const WatermarkConfig& c, double w, double h, std::uint32_t width, std::uint32_t height) {
  TileGrid g;
  // The floor of 1 keeps the divisions below away from zero.
  g.cell_w = std::max(w + std::max(c.gap_x, 0.0), 1.0);
  g.cell_h = std::max(h + std::max(c.gap_y, 0.0), 1.0);
  // Half the diagonal is the distance from centre to corner, which no rotation changes. For 800 ×
  // 600 it is 500, so cells 132 wide give ceil(3.79) + 1 = 5. The cap is applied while the value
  // is still a double, before the cast to int.
  const double r = std::hypot(static_cast<double>(width), static_cast<double>(height)) / 2;
  g.nx = static_cast<int>(std::min(std::ceil(r / g.cell_w) + 1, static_cast<double>(kMaxTilesPerHalfAxis)));
  g.ny = static_cast<int>(std::min(std::ceil(r / g.cell_h) + 1, static_cast<double>(kMaxTilesPerHalfAxis)));
  return g;
}

}  // namespace geometry

Result<imaging::RgbaImage> render_watermark_rgba(const imaging::RgbaImage& raster, const WatermarkConfig& config,
                                                 const PreparedWatermarkImage* prepared) {
  TRY(validate_config(config));
  const double opacity = std::clamp(config.opacity / 100.0, 0.0, 1.0);
  // An invisible mark returns a copy here, before the picture is opened or the colour parsed.
  if (opacity == 0) return raster;
  const std::uint32_t W = raster.width, H = raster.height;
  if (W == 0 || H == 0) return fail("invalid image dimensions ({}x{})", W, H);

  MarkSpec spec;
  spec.config = &config;
  spec.size = geometry::mark_size(config, W, H);
  spec.radians = config.rotation * kDegreesToRadians;
  spec.opacity = opacity;

  // Declared at function scope because spec.image may point at it until draw_marks returns.
  PreparedWatermarkImage loaded;
  if (config.kind == WatermarkKind::Image) {
    if (prepared) {
      spec.image = prepared;
    } else {
      if (!config.image_path) return fail("please choose a watermark image");
      loaded = TRY(load_watermark_image(*config.image_path));
      spec.image = &loaded;
    }
  }
  if (config.color) {
    // validate_config leaves the colour of an image mark unchecked, so a malformed one is first
    // refused here.
    auto rgb = imaging::parse_hex_color(*config.color);
    if (!rgb) return fail("invalid watermark color: {}", *config.color);
    spec.color = *rgb;
  }
  return draw_marks(raster, spec);
}

}  // namespace velmora::watermark
