/*
 * Reads a file, decodes it and checks the pixel count, keeping the byte size from before the
 * buffer is dropped.
 */
#include "imaging/model_source.h"

#include "core/source_file.h"

namespace velmora::imaging {

Result<ModelSource> read_model_source(const ResolvedPath& input, std::uint64_t pixel_limit) {
  ModelSource source;
  {
    const SourceBytes bytes = TRY(read_source(input));
    source.bytes_in = bytes.size();
    source.decoded = TRY(decode_image_bytes(bytes, /*keep_wide_gamut=*/false));
  }
  const auto& rgba = source.decoded.rgba;
  // Multiplied in 64 bits so large sides cannot wrap; exactly the limit passes.
  if (std::uint64_t{rgba.width} * rgba.height > pixel_limit)
    return fail("image ({}x{}) exceeds the {} MP safety limit", rgba.width, rgba.height, pixel_limit / 1'000'000);
  return source;
}

}  // namespace velmora::imaging
