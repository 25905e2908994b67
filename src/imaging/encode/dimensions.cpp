#include "imaging/encode.h"

namespace velmora::imaging {

Status validate_format_dimensions(OutputFormat format, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return fail("invalid image dimensions ({}x{})", width, height);
  if (format == OutputFormat::Jpeg && (width > kJpegMaxDimension || height > kJpegMaxDimension))
    return fail("JPEG dimensions {}x{} exceed the {}px limit", width, height, kJpegMaxDimension);
  if (format == OutputFormat::Webp && (width > kWebpMaxDimension || height > kWebpMaxDimension))
    return fail("WebP dimensions {}x{} exceed the {}px limit", width, height, kWebpMaxDimension);
  return {};
}

}  // namespace velmora::imaging
