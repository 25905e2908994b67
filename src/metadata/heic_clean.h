#pragma once
// HEIC without its metadata items, rewritten box by box: the image data is never decoded.

#include <optional>

#include "core/result.h"
#include "metadata/bytes.h"

namespace velmora::metadata {

// Mode all drops the EXIF and XMP items; gpsOnly blanks the GPS data inside the EXIF item and
// removes the location from XMP items (keeping their lengths), dropping an XMP item it cannot
// clean. None when the file's layout is outside what the rewrite can follow (the caller then
// re-encodes); an error when the item locations overlap.
Result<std::optional<Bytes>> heic_without_metadata(ByteView file, bool gps_only);

}  // namespace velmora::metadata
