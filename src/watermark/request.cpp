/*
 * Checks a mark's configuration and returns the first failure as text, so that rendering can
 * compute with finite numbers in known ranges.
 */
#include "watermark/request.h"

#include <cmath>

#include "core/text.h"
#include "imaging/hex_color.h"

namespace velmora::watermark {

namespace {

constexpr double kMinPercent = 1, kMaxPercent = 100;
constexpr double kMinPixels = 4, kMaxPixels = 4096;

bool not_negative(double v) { return std::isfinite(v) && v >= 0; }  // -0 counts as 0

bool blank(std::string_view s) { return text::trim_unicode(s).empty(); }

}  // namespace

// The checks run in a fixed order, and a record with several faults reports the earliest.
// Finiteness is tested explicitly because NaN compares false with both bounds and would otherwise
// pass.
Status validate_config(const WatermarkConfig& c) {
  // The unit decides the range: 48 is valid in both modes, 200 in pixels alone.
  if (c.size_mode == WatermarkSizeMode::Percent) {
    if (!std::isfinite(c.size) || c.size < kMinPercent || c.size > kMaxPercent)
      return fail("watermark size must be between {} and {}%", kMinPercent, kMaxPercent);
  } else if (!std::isfinite(c.size) || c.size < kMinPixels || c.size > kMaxPixels) {
    return fail("watermark size must be between {} and {} px", kMinPixels, kMaxPixels);
  }
  if (!std::isfinite(c.opacity) || c.opacity < 0 || c.opacity > 100)
    return fail("watermark opacity must be between 0 and 100");
  if (!std::isfinite(c.rotation)) return fail("watermark rotation must be a finite number");
  if (!not_negative(c.margin)) return fail("watermark margin cannot be negative");
  if (!not_negative(c.gap_x) || !not_negative(c.gap_y)) return fail("watermark spacing cannot be negative");
  // An image mark ends here, with its text and colour unexamined. The path is tested for presence;
  // whether the file opens shows when it is loaded.
  if (c.kind == WatermarkKind::Image) {
    if (!c.image_path || blank(*c.image_path)) return fail("please choose a watermark image");
    return {};
  }
  if (blank(c.text)) return fail("watermark text cannot be empty");
  if (c.color && !imaging::parse_hex_color(*c.color)) return fail("invalid watermark color: {}", *c.color);
  return {};
}

}  // namespace velmora::watermark
