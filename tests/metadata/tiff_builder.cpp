/*
 * Assembles PNG and WebP files and a bare VP8 frame header in memory, so that callers decide
 * exactly which chunks a container holds and in what order.
 */
#include "metadata/tiff_builder.h"

namespace velmora::metadata::testing {

Bytes png_file(const std::vector<Bytes>& chunks) {
  Bytes f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  append(f, png_chunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 3, 8, 2, 0, 0, 0}));
  for (const auto& c : chunks) append(f, c);
  return f;
}

Bytes webp_chunk(std::string_view fourcc, const Bytes& data) {
  Bytes c;
  append(c, fourcc);
  append(c, le(data.size(), 4));
  append(c, data);
  if (data.size() & 1) c.push_back(0);
  return c;
}

Bytes webp_file(const std::vector<Bytes>& chunks) {
  Bytes f;
  append(f, "RIFF");
  append(f, le(0, 4));
  append(f, "WEBP");
  for (const auto& c : chunks) append(f, c);
  // The RIFF size counts what follows the first 8 bytes, so it is filled in last: with no chunks
  // the file is 12 bytes long and the field holds 4.
  const auto size = le(f.size() - 8, 4);
  std::copy(size.begin(), size.end(), f.begin() + 4);
  return f;
}

Bytes vp8_frame(std::uint16_t width, std::uint16_t height) {
  Bytes d = {0x10, 0x02, 0x00, 0x9D, 0x01, 0x2A};
  append(d, le(width, 2));
  append(d, le(height, 2));
  d.resize(21, 0);  // odd on purpose: the writer must pad
  return d;
}

}  // namespace velmora::metadata::testing
