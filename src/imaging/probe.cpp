#include "imaging/probe.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/text.h"
#include "imaging/decode.h"
#include "imaging/file_io.h"

namespace velmora::imaging {

ImageProbe probe_image_file(const std::string& path) {
  ImageProbe probe;
  probe.path = path;
  const auto name = file_name_of(path);
  probe.name = text::to_valid_utf8(name.value_or(path));
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    probe.error = fmt::format("cannot read {}: {}", text::to_valid_utf8(path), std::strerror(errno));
    return probe;
  }
  probe.size_bytes = static_cast<std::uint64_t>(st.st_size);
  auto props = probe_image_path(path);
  if (!props) {
    probe.error = std::move(props).error();
    if (name) {
      const auto ext = extension_of(*name);
      if (ext && text::is_valid_utf8(*ext)) probe.format = source_format_from_extension(*ext);
    }
    return probe;
  }
  probe.width = props->oriented_width;
  probe.height = props->oriented_height;
  probe.format = props->format;
  probe.pages = props->frame_count;
  probe.bit_depth = props->bit_depth;
  probe.has_alpha = props->has_alpha;
  return probe;
}

std::vector<ImageProbe> probe_image_files(const std::vector<std::string>& paths) {
  std::vector<ImageProbe> out;
  out.reserve(paths.size());
  for (const auto& path : paths) out.push_back(probe_image_file(path));
  return out;
}

}  // namespace velmora::imaging
