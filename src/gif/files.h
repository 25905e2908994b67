#pragma once
// Whole-file reads and writes of the tool's own temporary files; never through a symbolic link.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "imaging/image.h"

namespace velmora::gif {

// The whole file at `path`; false with `error` (errno) set.
bool read_whole_file(const std::filesystem::path& path, std::vector<std::uint8_t>& out, int& error);

// Creates `path` (0600; it must not exist yet) with `bytes`. Answers 0, or the errno of the
// failure, after which no partial file is left.
int write_new_file(const std::filesystem::path& path, imaging::ByteView bytes);

}  // namespace velmora::gif
