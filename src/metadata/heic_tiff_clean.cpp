// HEIC and TIFF cleaning.

#include "metadata/clean.h"

namespace velmora::metadata {

Result<Rewritten> reencode_heic_tiff(ByteView, SourceFormat, bool, const RewriteOptions&) {
  return fail("cannot open image with macOS ImageIO");
}

}  // namespace velmora::metadata
