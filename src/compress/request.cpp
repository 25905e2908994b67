/*
 * Turns outcome, batch item and listed image records into JSON objects with camelCase keys and
 * formats written by name. The batch item form calls the outcome form for its nested object.
 */
#include "compress/request.h"

namespace velmora::compress {

OJson to_json(const CompressOutcome& o) {
  OJson j;
  j["input"] = o.input;
  j["output"] = o.output;
  j["format"] = json::name_of(o.format);
  j["bytesIn"] = o.bytes_in;
  j["bytesOut"] = o.bytes_out;
  j["width"] = o.width;
  j["height"] = o.height;
  j["quality"] = or_null(o.quality);
  j["paletteSize"] = or_null(o.palette_size);
  j["lossless"] = o.lossless;
  j["elapsedMs"] = o.elapsed_ms;
  j["warnings"] = o.warnings;
  return j;
}

OJson to_json(const BatchItem& item) {
  OJson j;
  j["index"] = item.index;
  j["input"] = item.input;
  // The key is written even without an outcome, as null, so a reader finds it on every item.
  j["outcome"] = item.outcome ? to_json(*item.outcome) : OJson(nullptr);
  j["error"] = or_null(item.error);
  j["cancelled"] = item.cancelled;
  return j;
}

OJson to_json(const ImageFile& f) {
  OJson j;
  j["path"] = f.path;
  j["name"] = f.name;
  j["sizeBytes"] = f.size_bytes;
  j["width"] = f.width;
  j["height"] = f.height;
  j["format"] = json::name_of(f.format);
  return j;
}

}  // namespace velmora::compress
