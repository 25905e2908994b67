// The displayed pixel size of a listed file from its headers: the imaging core's probe, and for
// the two formats it only recognises, GIF's logical screen and BMP's info header.

#include "rename/pixel_size.h"

#include <cstdlib>

#include "core/source_file.h"
#include "imaging/decode.h"

namespace velmora::rename {
namespace {

std::uint32_t le(const SourceBytes& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

PixelSize from_small_headers(const std::string& path) {
  auto file = SourceFile::open(name_path(path));
  if (!file) return {};
  auto head = file->read_prefix(26);
  if (!head || head->size() < 10) return {};
  const auto& b = *head;
  if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return {le(b, 6, 2), le(b, 8, 2)};
  if (b[0] != 'B' || b[1] != 'M' || b.size() < 26) return {};
  if (le(b, 14, 4) == 12) return {le(b, 18, 2), le(b, 20, 2)};  // the old core header
  // Rows stored top-down give a negative height.
  const auto height = static_cast<std::int32_t>(le(b, 22, 4));
  return {le(b, 18, 4), static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(height)))};
}

}  // namespace

PixelSize displayed_pixel_size(const std::string& path) {
  if (auto props = imaging::probe_image_path(path)) return {props->oriented_width, props->oriented_height};
  return from_small_headers(path);
}

}  // namespace velmora::rename
