#pragma once
// The strict EXIF reader: the TIFF structure of a file's EXIF block (JPEG APP1, PNG eXIf, WebP
// EXIF, the HEIF Exif item, or a TIFF file itself) read IFD by IFD. Any fault anywhere (an
// offset past the end, an IFD loop, a value outside the block, an unknown type) fails the whole
// read, so the report never shows half-trusted values.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "metadata/bytes.h"
#include "metadata/request.h"

namespace velmora::metadata {

enum class ExifContext { Tiff, Exif, Gps, Interop };

struct ExifField {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  ExifContext context = ExifContext::Tiff;
  std::uint16_t ifd = 0;  // 0 primary image, 1 thumbnail, 2 and up further images
  ByteView value;         // count × unit size bytes, inside the block
};

struct ExifData {
  Endian endian;
  std::vector<ExifField> fields;

  const ExifField* find(std::uint16_t ifd, ExifContext context, std::uint16_t tag) const;
  std::optional<std::uint64_t> uint_value(const ExifField& f, std::uint32_t index = 0) const;
  // Numerator and denominator of component `index` of a RATIONAL or SRATIONAL value.
  std::optional<std::pair<double, double>> rational(const ExifField& f, std::uint32_t index) const;
};

Result<ExifData> read_exif_block(ByteView tiff);
// The EXIF block of a whole file of the given format, read strictly.
Result<ExifData> read_file_exif(ByteView file, SourceFormat format);

// The value as text, without and with its unit; quotes around the whole are removed.
std::string field_display_text(const ExifField& f, const ExifData& data);
std::string field_display_with_unit(const ExifField& f, const ExifData& data);
// The tag's name, or "Tag(Context, number)".
std::string exif_tag_name(const ExifField& f);

std::optional<double> gps_coordinate_degrees(const ExifField& f, const ExifData& data,
                                             std::optional<std::string> reference);

}  // namespace velmora::metadata
