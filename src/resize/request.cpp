#include "resize/request.h"

#include "imaging/source_format.h"

namespace velmora::resize {

using ModeVariant = decltype(ResizeMode::v);

Result<ResizeMode> ResizeMode::deserialize(const Json& value) {
  return ResizeMode{TRY(json::read<ModeVariant>(value, json::Source::Value))};
}

Result<ResizeMode> ResizeMode::from_content(const Json& value) {
  return ResizeMode{TRY(json::read<ModeVariant>(value, json::Source::Content))};
}

OJson to_json(const ResizeWarning& w) {
  OJson j;
  j["code"] = json::name_of(w.code);
  if (w.detail) j["detail"] = *w.detail;
  return j;
}

OJson to_json(const ResizeOutcome& o) {
  OJson j;
  j["input"] = o.input;
  j["output"] = o.output;
  j["sourceFormat"] = json::name_of(o.sourceFormat);
  j["format"] = json::name_of(o.format);
  j["bytesIn"] = o.bytesIn;
  j["bytesOut"] = o.bytesOut;
  j["sourceWidth"] = o.sourceWidth;
  j["sourceHeight"] = o.sourceHeight;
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

OJson to_json(const ResizeBatchItem& item) {
  OJson j;
  j["index"] = item.index;
  j["input"] = item.input;
  j["outcome"] = item.outcome ? to_json(*item.outcome) : OJson(nullptr);
  j["error"] = or_null(item.error);
  j["cancelled"] = item.cancelled;
  return j;
}

OJson to_json(const AlphaRect& r) {
  OJson j;
  j["x"] = r.x;
  j["y"] = r.y;
  j["width"] = r.width;
  j["height"] = r.height;
  return j;
}

}  // namespace velmora::resize
