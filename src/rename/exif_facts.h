#pragma once
// The capture date and camera model of a file, from its EXIF block (JPEG, PNG, WebP, HEIF/AVIF or
// TIFF), found through the container's structure and read through a small buffer: no image data
// is decoded and large files are never read whole.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::rename {

struct ExifFacts {
  std::optional<std::string> taken_date;  // "YYYY-MM-DD" or "YYYY-MM-DD hh:mm:ss"
  std::optional<std::string> camera_model;
};

ExifFacts read_exif_facts(const std::string& path);

// The date of an EXIF date text ("2021:05:06 07:08:09" → "2021-05-06 07:08:09"), if it has one.
std::optional<std::string> exif_date(std::string_view text);

// A tag's text without surrounding white space, double quotes and NULs.
std::string strip_exif_text(std::string_view text);

}  // namespace velmora::rename
