#pragma once
// Thumbnails and their cache: for an image file and a wanted longest edge, the path of a file
// the interface can display: a cached thumbnail (upright, sRGB) named by the file's identity, or
// the image itself where a thumbnail would gain nothing.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/result.h"

namespace velmora::imaging {

inline constexpr std::uint32_t kThumbnailDefaultEdge = 360;
inline constexpr std::uint32_t kThumbnailMinEdge = 64;
inline constexpr std::uint32_t kThumbnailMaxEdge = 1024;
inline constexpr std::uint8_t kThumbnailJpegQuality = 82;
inline constexpr const char* kThumbnailDirName = "thumbnails";

std::uint32_t clamp_thumbnail_edge(std::uint32_t max_edge);

// 24 lower-case hex digits: the first 12 bytes of SHA-256 over the path's bytes, "|", the length
// (u64), the modification time in nanoseconds since 1970 (u128, 0 before) and the edge (u32), the
// numbers little-endian.
std::string thumbnail_key(const std::string& path, std::uint64_t length, unsigned __int128 mtime_ns,
                          std::uint32_t edge);

}  // namespace velmora::imaging

namespace velmora::imaging::imageio {

// The path to display for `path` at a longest edge of `max_edge` (clamped to 64..1024): GIFs and
// small upright JPEG, PNG and WebP files are their own thumbnail; otherwise "{key}.jpg" (opaque,
// quality 82) or "{key}.png" (with transparency) in `dir`, made on a miss through a temporary
// ".{key}.{nanos}.tmp" renamed into place. A write or rename that fails answers "cannot write
// thumbnail cache: {}" and leaves no temporary file.
Result<std::filesystem::path> generate_thumbnail(const std::string& path, const std::filesystem::path& dir,
                                                 std::uint32_t max_edge);

}  // namespace velmora::imaging::imageio
