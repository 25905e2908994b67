/*
 * Reads a resize mode through the shared variant reader, telling it whether the JSON is a request
 * value or a buffered copy, and writes the outgoing records through json::write.
 */
#include "resize/request.h"

#include "core/json_write.h"

namespace velmora::resize {

using ModeVariant = decltype(ResizeMode::v);

Result<ResizeMode> ResizeMode::deserialize(const Json& value) {
  return ResizeMode{TRY(json::read<ModeVariant>(value, json::Source::Value))};
}

Result<ResizeMode> ResizeMode::from_content(const Json& value) {
  return ResizeMode{TRY(json::read<ModeVariant>(value, json::Source::Content))};
}

OJson to_json(const ResizeWarning& w) { return json::write(w); }
OJson to_json(const ResizeOutcome& o) { return json::write(o); }
OJson to_json(const ResizeBatchItem& item) { return json::write(item); }
OJson to_json(const AlphaRect& r) { return json::write(r); }

}  // namespace velmora::resize
