#pragma once
// Output files: the check that an output does not name its source, and the writer that puts
// encoded bytes on disk under a free name without ever leaving a partial file.

#include <filesystem>
#include <string>

#include "core/result.h"
#include "imaging/image.h"

namespace velmora::imaging {

inline constexpr unsigned kMaxNumberedName = 9999;  // "-2" to "-9999"

// True when both paths name the same file: equal component by component, equal comparison texts
// (symbolic links resolved, also in the parent of a file not yet written), or, when both exist,
// the same device and inode (hard links, bind mounts). Never fails.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// The comparison text of a path: its canonical form when it exists; else its parent's canonical
// form joined with its file name; else the path as given. Invalid UTF-8 is replaced.
std::string normalized_path_string(const std::filesystem::path& p);

// Writes the bytes to a temporary sibling first and then moves it into place, so a failed write
// leaves neither a partial file nor a damaged earlier one. `overwrite` replaces an existing file
// at `path` (keeping its permission bits); otherwise the first free name of `path`,
// "{stem}-{n}.{ext}" for n = 2 to 9999, is taken atomically, so that concurrent writers never
// end on the same file. Answers the path written.
Result<std::filesystem::path> write_output_file(const std::filesystem::path& path, ByteView bytes, bool overwrite);

// "{stem}-{n}.{ext}", or "{stem}-{n}" without an extension, beside `path`. The stem is the file
// name without its last extension; a name whose only dot is its first character has none.
std::filesystem::path numbered_sibling(const std::filesystem::path& path, unsigned n);

}  // namespace velmora::imaging
