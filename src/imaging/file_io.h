#pragma once
// Small file-system helpers the imaging core shares: path components and file names as the
// system counts them, and whole reads and writes on open descriptors that survive interruptions.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/image.h"

namespace velmora::imaging {

// Components as paths are compared: repeated separators, "." after the first component and a
// trailing separator do not count; ".." is kept as written; a leading "/" is its own component.
std::vector<std::string_view> path_components(const std::string& path);

// The last component when it names a file (not ".", "..", the root or nothing).
std::optional<std::string> file_name_of(const std::filesystem::path& path);

// The text after the last dot of a file name; none when there is no dot or the only dot leads.
std::optional<std::string_view> extension_of(std::string_view file_name);

// Writes every byte; false with `error` set (errno, or ENOSPC for a write that made no progress).
bool write_all(int fd, ByteView bytes, int& error);

// Reads up to `limit` bytes from `offset` on; fewer at the end of the file. False with `error`
// set when a read fails.
bool read_at(int fd, std::uint64_t offset, std::uint64_t limit, Bytes& out, int& error);

}  // namespace velmora::imaging
