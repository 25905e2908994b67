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

Status validate_config(const WatermarkConfig& c) {
  if (c.sizeMode == WatermarkSizeMode::percent) {
    if (!std::isfinite(c.size) || c.size < kMinPercent || c.size > kMaxPercent)
      return fail("watermark size must be between {} and {}%", kMinPercent, kMaxPercent);
  } else if (!std::isfinite(c.size) || c.size < kMinPixels || c.size > kMaxPixels) {
    return fail("watermark size must be between {} and {} px", kMinPixels, kMaxPixels);
  }
  if (!std::isfinite(c.opacity) || c.opacity < 0 || c.opacity > 100)
    return fail("watermark opacity must be between 0 and 100");
  if (!std::isfinite(c.rotation)) return fail("watermark rotation must be a finite number");
  if (!not_negative(c.margin)) return fail("watermark margin cannot be negative");
  if (!not_negative(c.gapX) || !not_negative(c.gapY)) return fail("watermark spacing cannot be negative");
  if (c.kind == WatermarkKind::image) {
    if (!c.imagePath || blank(*c.imagePath)) return fail("please choose a watermark image");
    return {};
  }
  if (blank(c.text)) return fail("watermark text cannot be empty");
  if (c.color && !imaging::parse_hex_color(*c.color)) return fail("invalid watermark color: {}", *c.color);
  return {};
}

namespace {

OJson to_json(const WatermarkWarning& w) {
  OJson j;
  j["code"] = json::name_of(w.code);
  if (w.detail) j["detail"] = *w.detail;
  return j;
}

}  // namespace

OJson to_json(const WatermarkOutcome& o) {
  OJson j;
  j["input"] = o.input;
  j["output"] = o.output;
  j["sourceFormat"] = json::name_of(o.sourceFormat);
  j["format"] = json::name_of(o.format);
  j["bytesIn"] = o.bytesIn;
  j["bytesOut"] = o.bytesOut;
  j["width"] = o.width;
  j["height"] = o.height;
  j["quality"] = or_null(o.quality);
  j["lossless"] = o.lossless;
  j["elapsedMs"] = o.elapsedMs;
  OJson warnings = OJson::array();
  for (const auto& w : o.warnings) warnings.push_back(to_json(w));
  j["warnings"] = std::move(warnings);
  return j;
}

OJson to_json(const WatermarkBatchItem& item) {
  OJson j;
  j["index"] = item.index;
  j["input"] = item.input;
  j["outcome"] = item.outcome ? to_json(*item.outcome) : OJson(nullptr);
  j["error"] = or_null(item.error);
  j["cancelled"] = item.cancelled;
  return j;
}

OJson to_json(const SystemFontInfo& f) {
  OJson j;
  j["family"] = f.family;
  j["displayName"] = f.displayName;
  j["isUserFont"] = f.isUserFont;
  if (f.previewPath) j["previewPath"] = *f.previewPath;
  return j;
}

}  // namespace velmora::watermark
