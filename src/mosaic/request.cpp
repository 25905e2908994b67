/*
 * Reads a global style from parsed JSON through its field table.
 */
#include "mosaic/request.h"

namespace velmora::mosaic {

Result<MosaicGlobalStyle> MosaicGlobalStyle::from_content(const Json& value) {
  return json::read<MosaicGlobalStyle>(value, json::Source::Content);
}

}  // namespace velmora::mosaic
