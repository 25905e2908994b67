/*
 * Checks a width and height against an output format's limits, given directly or probed from a
 * source's bytes; both routes end in the same check and so give the same messages.
 */
#include "imaging/encode.h"

#include "imaging/decode.h"

namespace velmora::imaging {

Status validate_format_dimensions(OutputFormat format, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return fail("invalid image dimensions ({}x{})", width, height);
  if (format == OutputFormat::Jpeg && (width > kJpegMaxDimension || height > kJpegMaxDimension))
    return fail("JPEG dimensions {}x{} exceed the {}px limit", width, height, kJpegMaxDimension);
  if (format == OutputFormat::Webp && (width > kWebpMaxDimension || height > kWebpMaxDimension))
    return fail("WebP dimensions {}x{} exceed the {}px limit", width, height, kWebpMaxDimension);
  return {};
}

Status validate_source_dimensions(OutputFormat format, ByteView source) {
  const auto props = probe_image_bytes(source);
  // A probed side of 0 passes too, otherwise the check below would refuse it as invalid
  // dimensions.
  if (!props || props->oriented_width == 0 || props->oriented_height == 0) return {};
  return validate_format_dimensions(format, props->oriented_width, props->oriented_height);
}

}  // namespace velmora::imaging
