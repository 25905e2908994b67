#pragma once
// The TIFF half of the HEIC and TIFF cleaning.

#include <optional>

#include "core/result.h"
#include "imaging/encode.h"
#include "metadata/bytes.h"

namespace velmora::metadata {

// The first image's raw strips or tiles under the structure tags, the profile and (when not 1)
// the orientation; none when libtiff cannot follow or write the file.
std::optional<Bytes> copy_tiff_without_metadata(ByteView bytes, std::uint16_t orientation);

// The same bytes with the GPS pointer and data blanked and the XMP packet's location removed.
Bytes tiff_without_gps(ByteView bytes);

// An LZW-compressed 8-bit RGB(A) TIFF of an upright raster.
Result<Bytes> encode_tiff(const imaging::RgbaImage& image, const imaging::OptionalBytes& icc);

}  // namespace velmora::metadata
