/*
 * Picks the folder that receives the tiles of a request and the stem of their names. The folder is
 * the source's own parent, a new subfolder of it, or one the caller names, and in the last two
 * cases it may be created here. split_file asks for the stem first, since it also names the
 * subfolder.
 */
#include "split/output_folder.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/paths.h"
#include "core/text.h"
#include "imaging/output.h"

namespace velmora::split {

namespace fs = std::filesystem;

namespace {

std::string path_text(const fs::path& path) { return text::to_valid_utf8(path.string()); }

std::string cannot_create(const fs::path& folder, std::string_view reason) {
  return fmt::format("cannot create output folder {}: {}", path_text(folder), reason);
}

// mkdir fails on any existing name, so two requests sharing a parent never share a folder.
Result<fs::path> fresh_subfolder(const fs::path& parent, const std::string& stem) {
  // The plain stem is tried first, then numbers from 2: photo, photo-2, photo-3.
  for (unsigned n = 1; n <= imaging::kMaxNumberedName; ++n) {
    const fs::path candidate = parent / (n == 1 ? stem : fmt::format("{}-{}", stem, n));
    if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
    // Only a taken name is worth another try; a missing parent or a lack of permission would fail
    // for the next number as well.
    if (errno != EEXIST)
      return fail(cannot_create(candidate, std::error_code(errno, std::generic_category()).message()));
  }
  return fail("could not find an available folder name for {}", stem);
}

// An absent, empty or blank setting gives the same message. The existence test looks at a symbolic
// link itself and not at its target, so even a dangling link counts as standing there.
Result<fs::path> custom_folder(const std::optional<PathString>& output_dir) {
  const std::string_view trimmed = output_dir ? text::trim_unicode(*output_dir) : std::string_view{};
  if (trimmed.empty()) return fail("select an output folder first");
  const fs::path folder{std::string(trimmed)};
  std::error_code ec;
  // Whatever already stands there is used as it is; a file there fails at the first tile write.
  if (fs::symlink_status(folder, ec).type() != fs::file_type::not_found && !ec) return folder;
  // Creates missing parents too, and a directory that another request has made in the meantime is
  // no error.
  fs::create_directories(folder, ec);
  if (ec) return fail(cannot_create(folder, ec.message()));
  return folder;
}

}  // namespace

std::string tile_stem(const fs::path& input) {
  const auto name = file_name_of(input);
  if (!name) return "image";
  const std::string stem = text::to_valid_utf8(split_file_name(*name).stem);
  return stem.empty() ? std::string("image") : stem;
}

Result<fs::path> output_folder(const SplitRequest& request, const std::string& stem) {
  // Worked out for every save mode, so a bare file name such as photo.png, which has no parent
  // part, fails even when a custom folder is given.
  const fs::path parent = fs::path(std::string(request.input)).parent_path();
  if (parent.empty()) return fail("cannot determine parent directory for {}", text::to_valid_utf8(request.input));
  switch (request.save_mode) {
    case SplitSaveMode::Original: return parent;
    case SplitSaveMode::Subfolder: return fresh_subfolder(parent, stem);
    case SplitSaveMode::Custom: return custom_folder(request.output_dir);
  }
  // Reached only by a value outside the enumerators.
  return fail("unknown save mode");
}

}  // namespace velmora::split
