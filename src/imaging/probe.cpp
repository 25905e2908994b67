/*
 * Fills a record in stages: path and name, then the size from stat, then what the image source
 * reports. A record that stops early keeps what was learnt before the failure, next to its error.
 */
#include "imaging/probe.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/paths.h"
#include "core/source_file.h"
#include "imaging/decode.h"

namespace velmora::imaging {

ImageProbe probe_image_file(const std::string& path) {
  ImageProbe probe;
  probe.path = path;
  const ResolvedPath resolved = name_path(path);
  probe.name = resolved.name;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    probe.error = cannot_read(resolved.display, std::strerror(errno));
    return probe;
  }
  probe.size_bytes = static_cast<std::uint64_t>(st.st_size);
  auto file = open_image_source(resolved);
  // A failed open is passed on as the error of `props`, so the one branch below handles both
  // failures and `*file` is read only when the open succeeded.
  auto props = file ? probe_image_source(*file) : fail(std::move(file).error());
  if (!props) {
    probe.error = std::move(props).error();
    // Width, height and pages stay 0 here; only the format has a fallback.
    if (resolved.extension) probe.format = source_format_from_extension(*resolved.extension);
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
