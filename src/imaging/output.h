#pragma once
// Output files: the writer that puts encoded bytes on disk under a free name without ever leaving
// a partial file. (Whether an output names its source: same_file in core/paths.h.)

#include <filesystem>
#include <string>

#include "core/paths.h"
#include "core/result.h"
#include "imaging/image.h"

namespace velmora::imaging {

inline constexpr unsigned kMaxNumberedName = 9999;  // "-2" to "-9999"

// Writes the bytes to a temporary sibling first and then moves it into place, so a failed write
// leaves neither a partial file nor a damaged earlier one. `overwrite` replaces an existing file
// at `path` (keeping its permission bits); otherwise the first free name of `path`,
// "{stem}-{n}.{ext}" for n = 2 to 9999, is taken atomically, so that concurrent writers never
// end on the same file. Answers the path written.
Result<std::filesystem::path> write_output_file(const ResolvedPath& path, ByteView bytes, bool overwrite);
Result<std::filesystem::path> write_output_file(const std::filesystem::path& path, ByteView bytes, bool overwrite);

// "{stem}-{n}.{ext}", or "{stem}-{n}" without an extension, beside `path`. The stem is the file
// name without its last extension; a name whose only dot is its first character has none.
std::filesystem::path numbered_sibling(const std::filesystem::path& path, unsigned n);

}  // namespace velmora::imaging
