#pragma once
// The source step of the tools that run a model on a photo: the whole file read by the source
// rules (core/source_file.h), decoded upright in sRGB with straight alpha, the file's bytes let go
// before the model work, and an image past the pixel limit refused.

#include <cstdint>

#include "core/paths.h"
#include "core/result.h"
#include "imaging/decode.h"

namespace velmora::imaging {

inline constexpr std::uint64_t kModelPixelLimit = 100'000'000;

struct ModelSource {
  DecodedImage decoded;
  std::uint64_t bytes_in = 0;  // the file's size
};

// "image ({w}x{h}) exceeds the {n} MP safety limit" past `pixel_limit`; otherwise the reading's
// and the decoder's own texts.
Result<ModelSource> read_model_source(const ResolvedPath& input, std::uint64_t pixel_limit = kModelPixelLimit);

}  // namespace velmora::imaging
