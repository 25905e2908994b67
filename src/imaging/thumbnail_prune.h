#pragma once
// Trims the thumbnail cache to its newest files; run once at every start.

#include <cstddef>
#include <filesystem>

namespace velmora::imaging::imageio {

inline constexpr std::size_t kThumbnailsKept = 600;

// Keeps the `keep` most recently modified files of `dir` and deletes the rest. Subfolders are
// neither counted nor removed; a missing folder is not an error; nothing is reported. A temporary
// file another request is still writing (".{key}.{nanos}.tmp" younger than a few minutes) is left
// alone and not counted.
void prune_thumbnail_cache(const std::filesystem::path& dir, std::size_t keep);

}  // namespace velmora::imaging::imageio
