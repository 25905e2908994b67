/*
 * Writes the results of the rotate tool as JSON, from the inside out: a batch item embeds its
 * outcome, and an outcome its warnings.
 */
#include "rotate/request.h"

namespace velmora::rotate {

OJson to_json(const RotateWarning& w) {
  OJson j;
  j["code"] = json::name_of(w.code);
  // The key is left out when there is no detail, unlike quality or error, which stay present as
  // null.
  if (w.detail) j["detail"] = *w.detail;
  return j;
}

OJson to_json(const RotateOutcome& o) {
  OJson j;
  j["input"] = o.input;
  j["output"] = o.output;
  j["overwritten"] = o.overwritten;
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
  // Set up front so that an outcome without warnings still gives an empty array.
  j["warnings"] = OJson::array();
  for (const auto& w : o.warnings) j["warnings"].push_back(to_json(w));
  return j;
}

OJson to_json(const RotateBatchItem& item) {
  OJson j;
  j["index"] = item.index;
  j["input"] = item.input;
  j["outcome"] = item.outcome ? to_json(*item.outcome) : OJson(nullptr);
  j["error"] = or_null(item.error);
  j["cancelled"] = item.cancelled;
  return j;
}

}  // namespace velmora::rotate
