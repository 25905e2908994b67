#pragma once
// HEIC encoding of an upright raster through libheif.

#include "core/result.h"
#include "imaging/encode.h"
#include "metadata/bytes.h"

namespace velmora::metadata {

Result<Bytes> encode_heic(const imaging::RgbaImage& rgba, const imaging::OptionalBytes& icc, int quality);

}  // namespace velmora::metadata
