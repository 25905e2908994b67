/*
 * Turns a file extension into one of the accepted formats by lower-casing it and comparing the
 * whole text, so "JPG" matches while ".jpg" with its dot does not.
 */
#include "imaging/source_format.h"

#include "core/text.h"

namespace velmora::imaging {

std::optional<SourceFormat> source_format_from_extension(std::string_view extension) {
  const std::string ext = text::ascii_lower(extension);
  if (ext == "jpg" || ext == "jpeg") return SourceFormat::Jpeg;
  if (ext == "png") return SourceFormat::Png;
  if (ext == "webp") return SourceFormat::Webp;
  if (ext == "heic" || ext == "heif") return SourceFormat::Heic;
  if (ext == "tif" || ext == "tiff") return SourceFormat::Tiff;
  return std::nullopt;
}

}  // namespace velmora::imaging
