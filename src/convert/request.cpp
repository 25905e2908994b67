/*
 * Builds the JSON objects of the convert tool's results and folder listing. Nested records go
 * through their own to_json: a batch item embeds its outcome, and an outcome converts its warnings
 * one at a time.
 */
#include "convert/request.h"

namespace velmora::convert {

OJson to_json(const ConvertWarning& w) {
  OJson j;
  j["code"] = json::name_of(w.code);
  // The key is left out when there is no detail, whereas a batch item keeps its outcome key and
  // sets it to null.
  if (w.detail) j["detail"] = *w.detail;
  return j;
}

OJson to_json(const ConvertOutcome& o) {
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
  j["pages"] = o.pages;
  j["bitDepth"] = o.bitDepth;
  j["elapsedMs"] = o.elapsedMs;
  // Set to an array before the loop, so an outcome without warnings still carries the key, with an
  // empty array.
  j["warnings"] = OJson::array();
  for (const auto& w : o.warnings) j["warnings"].push_back(to_json(w));
  return j;
}

OJson to_json(const ConvertBatchItem& item) {
  OJson j;
  j["index"] = item.index;
  j["input"] = item.input;
  j["outcome"] = item.outcome ? to_json(*item.outcome) : OJson(nullptr);
  j["error"] = or_null(item.error);
  j["cancelled"] = item.cancelled;
  return j;
}

OJson to_json(const ConvertibleImage& f) {
  OJson j;
  j["path"] = f.path;
  j["name"] = f.name;
  j["sizeBytes"] = f.sizeBytes;
  j["width"] = f.width;
  j["height"] = f.height;
  j["format"] = json::name_of(f.format);
  j["pages"] = f.pages;
  j["bitDepth"] = f.bitDepth;
  j["hasAlpha"] = f.hasAlpha;
  return j;
}

}  // namespace velmora::convert
