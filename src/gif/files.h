#pragma once
// Whole-file reads and writes of the tool's own temporary files; never through a symbolic link.
// New files are written by core's write_new_file.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/preview_store.h"
#include "imaging/image.h"

namespace velmora::gif {

// The whole file at `path`; false with `error` (errno) set.
bool read_whole_file(const std::filesystem::path& path, std::vector<std::uint8_t>& out, int& error);

}  // namespace velmora::gif
