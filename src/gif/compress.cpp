#include "gif/compress.h"

namespace velmora::gif {

// GIF recompression runs through the GIF editor's pipeline, which this build does not have yet.
Cancellable<RecompressedGif> compress_gif(const std::string&, std::uint8_t, std::optional<std::uint64_t>,
                                          const CancelFlag&) {
  return fail("GIF recompression is not available in this build");
}

}  // namespace velmora::gif
