#pragma once
// Encoding a raster in memory for a size target: the quality search over one format's encoder,
// for callers that hold an image rather than a file (the pipeline's output step).

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "imaging/encode.h"
#include "imaging/image.h"

namespace velmora::compress {

struct TargetEncoded {
  imaging::Bytes bytes;
  std::uint8_t quality = 10;
};

// The largest output within `target` bytes; the quality-10 output otherwise, with a note in
// `notes` when even that is above the target.
Result<TargetEncoded> encode_jpeg_for_target(const imaging::RgbImage& image, std::uint64_t target,
                                             const imaging::OptionalBytes& icc, const imaging::OptionalBytes& exif,
                                             std::vector<std::string>& notes);
Result<TargetEncoded> encode_png_for_target(const imaging::RgbaImage& image, std::uint64_t target,
                                            const imaging::OptionalBytes& icc, const imaging::OptionalBytes& exif,
                                            std::vector<std::string>& notes);
Result<TargetEncoded> encode_webp_for_target(const imaging::RgbaImage& image, std::uint64_t target,
                                             const imaging::OptionalBytes& icc, const imaging::OptionalBytes& exif,
                                             std::vector<std::string>& notes);

}  // namespace velmora::compress
