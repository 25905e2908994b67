#pragma once
// Probing: a quick description of each file the user adds (display size, format, pages, depth,
// alpha, file size) from its headers alone. One unreadable file never fails the list: each
// path gets its own record, with the reason where something went wrong.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_write.h"
#include "imaging/source_format.h"

namespace velmora::imaging {

struct ImageProbe {
  std::string path;  // as requested
  std::string name;  // last component as text; the whole path when that is not a name
  std::uint64_t size_bytes = 0;
  std::uint32_t width = 0;  // displayed (oriented) size
  std::uint32_t height = 0;
  std::optional<SourceFormat> format;  // from the headers, or from the extension when probing failed
  std::uint32_t pages = 0;
  std::uint8_t bit_depth = 0;
  bool has_alpha = false;
  std::optional<std::string> error;

  bool operator==(const ImageProbe&) const = default;
};

// Never fails: a missing file gives "cannot read {}: {}", an unreadable image the probe's text.
ImageProbe probe_image_file(const std::string& path);

// One record per path, in order.
std::vector<ImageProbe> probe_image_files(const std::vector<std::string>& paths);

}  // namespace velmora::imaging

namespace velmora::json {
template <>
struct Record<imaging::ImageProbe> {
  using P = imaging::ImageProbe;
  static constexpr auto fields =
      std::tuple{field("path", &P::path),         field("name", &P::name),          field("sizeBytes", &P::size_bytes),
                 field("width", &P::width),       field("height", &P::height),      field("format", &P::format),
                 field("pages", &P::pages),       field("bitDepth", &P::bit_depth), field("hasAlpha", &P::has_alpha),
                 field("error", &P::error)};
};
}  // namespace velmora::json
