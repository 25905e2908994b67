#pragma once
// Output files: the writer that puts encoded bytes on disk under a free name without ever leaving
// a partial file. (Whether an output names its source: same_file in core/paths.h.)

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// The refusal of an output that names its source, as most tools word it.
inline constexpr std::string_view kSourceOverwriteText = "refusing to overwrite the source image";

// Where a tool writes the file it made from a source: the output path, whether an existing file
// there may be replaced, and the source, which is never written over (with the tool's own words
// of the refusal). Without a source the target is only a path.
struct OutputTarget {
  ResolvedPath path;
  bool overwrite = false;
  std::optional<ResolvedPath> source;
  std::string_view refusal = kSourceOverwriteText;
};

// The target of an output made from `source`, refused at once when the two name the same file,
// so a tool fails before reading anything.
Result<OutputTarget> output_target(const ResolvedPath& source, const ResolvedPath& output, bool overwrite,
                                   std::string_view refusal = kSourceOverwriteText);

// write_output_file to the target's path; the source is checked once more right before the
// bytes go out, so an output never lands on it.
Result<std::filesystem::path> write_output_file(const OutputTarget& target, ByteView bytes);

// "{stem}-{n}.{ext}", or "{stem}-{n}" without an extension, beside `path`. The stem is the file
// name without its last extension; a name whose only dot is its first character has none.
std::filesystem::path numbered_sibling(const std::filesystem::path& path, unsigned n);

}  // namespace velmora::imaging
