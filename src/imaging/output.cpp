/*
 * Puts finished bytes on disk under a final name. The three write_output_file overloads funnel
 * into the one taking a ResolvedPath, which creates the parent folder, fills a PendingFile and
 * only then publishes it, either over the existing file or under the first free numbered name.
 * Each early return drops the pending file, whose destructor cleans up. An OutputTarget adds the
 * source check, made once when the target is built and again before writing.
 */
#include "imaging/output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "core/paths.h"
#include "core/text.h"
#include "imaging/file_io.h"
#include "imaging/pending_file.h"

namespace velmora::imaging {
namespace fs = std::filesystem;
namespace {

std::string shown(const fs::path& p) { return text::to_valid_utf8(p.native()); }
std::string system_text(int error) { return std::strerror(error); }

}  // namespace

fs::path numbered_sibling(const fs::path& path, unsigned n) {
  const auto name = file_name_of(path);
  const NameParts parts = split_file_name(name ? std::string_view(*name) : std::string_view());
  const std::string stem = text::to_valid_utf8(parts.stem);
  // For n = 2, "photo.jpg" becomes "photo-2.jpg".
  const std::string numbered = parts.extension ? fmt::format("{}-{}.{}", stem, n, text::to_valid_utf8(*parts.extension))
                                               : fmt::format("{}-{}", stem, n);
  const fs::path parent = name ? path.parent_path() : path;
  return parent / numbered;
}

Result<OutputTarget> output_target(const ResolvedPath& source, const ResolvedPath& output, bool overwrite,
                                   std::string_view refusal) {
  if (same_file(source, output)) return fail("{}", refusal);
  return OutputTarget{output, overwrite, source, refusal};
}

Result<fs::path> write_output_file(const OutputTarget& target, ByteView bytes) {
  // Repeated because the file system may have changed since output_target looked, for instance
  // through a new link.
  if (target.source && same_file(*target.source, target.path)) return fail("{}", target.refusal);
  return write_output_file(target.path, bytes, target.overwrite);
}

Result<fs::path> write_output_file(const fs::path& path, ByteView bytes, bool overwrite) {
  return write_output_file(name_path(path.native()), bytes, overwrite);
}

Result<fs::path> write_output_file(const ResolvedPath& output, ByteView bytes, bool overwrite) {
  const fs::path& path = output.path;
  const fs::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return fail("cannot create {}: {}", shown(parent), ec.message());
  }
  // Created in the target's own folder, since neither a rename nor a hard link can cross file
  // systems. A bare file name has an empty parent, which stands for the current folder.
  auto pending = PendingFile::create(parent.empty() ? fs::path(".") : parent);
  if (!pending) return fail("cannot write {}: {}", output.display, pending.error());
  int error = 0;
  if (!write_all(pending->fd(), bytes, error)) return fail("cannot write {}: {}", output.display, system_text(error));

  if (overwrite) {
    // Replacing a file: keep its permission bits, and make the new content durable before the
    // rename publishes it, so a crash cannot leave an empty file where the old one was.
    struct stat existing {};
    // With no regular file at the path there are no bits to keep and no old content to protect, so
    // the sync is skipped too.
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
      ::fchmod(pending->fd(), existing.st_mode & 07777);
      if (::fsync(pending->fd()) != 0) return fail("cannot write {}: {}", output.display, system_text(errno));
    }
    // The answer may be kNotRegularFile, which is no errno, so publish_error_text words it instead
    // of system_text.
    if (const int moved = pending->publish_replacing(path); moved != 0)
      return fail("cannot write {}: {}", output.display, publish_error_text(moved));
    // Closed by hand because the destructor ignores the result of its close, and a write error can
    // first show up there.
    if (!pending->close(error)) return fail("cannot write {}: {}", output.display, system_text(error));
    return path;
  }

  // The bytes are written once; only the name changes between tries. The first try is the path
  // itself, and a taken name (EEXIST) is the one failure that moves on to the next number.
  for (unsigned n = 1; n <= kMaxNumberedName; ++n) {
    const fs::path candidate = n == 1 ? path : numbered_sibling(path, n);
    const int moved = pending->publish_exclusive(candidate);
    if (moved == 0) {
      if (!pending->close(error)) return fail("cannot write {}: {}", shown(candidate), system_text(error));
      return candidate;
    }
    if (moved != EEXIST) return fail("cannot write {}: {}", shown(candidate), system_text(moved));
  }
  return fail("cannot find an available output filename for {}", output.display);
}

}  // namespace velmora::imaging
