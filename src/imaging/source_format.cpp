#include "imaging/source_format.h"

#include "core/text.h"

namespace velmora::imaging {

std::optional<SourceFormat> source_format_from_extension(std::string_view extension) {
  const std::string ext = text::ascii_lower(extension);
  if (ext == "jpg" || ext == "jpeg") return SourceFormat::jpeg;
  if (ext == "png") return SourceFormat::png;
  if (ext == "webp") return SourceFormat::webp;
  if (ext == "heic" || ext == "heif") return SourceFormat::heic;
  if (ext == "tif" || ext == "tiff") return SourceFormat::tiff;
  return std::nullopt;
}

}  // namespace velmora::imaging
