// In-place replacement of a source file: a temporary sibling, written and flushed, then one
// rename over the real file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/text.h"
#include "imaging/file_io.h"
#include "rotate/rotate.h"

namespace velmora::rotate {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> temp_counter{1};

// Closes and removes the temporary file unless it was renamed into place.
struct TempSibling {
  fs::path path;
  int fd = -1;
  bool renamed = false;
  ~TempSibling() {
    if (fd >= 0) ::close(fd);
    if (!path.empty() && !renamed) ::unlink(path.c_str());
  }
};

// The file to replace: a symbolic link's target, so that the link keeps pointing at the new
// picture instead of being replaced by a copy.
fs::path real_target(const fs::path& output) {
  if (char* resolved = ::realpath(output.c_str(), nullptr)) {
    fs::path target(resolved);
    std::free(resolved);
    return target;
  }
  return output;
}

Status create_temp(const fs::path& dir, const std::string& shown_output, TempSibling& temp) {
  for (unsigned attempt = 0; attempt < kTempAttempts; ++attempt) {
    const std::uint64_t n = temp_counter.fetch_add(1, std::memory_order_relaxed);
    const fs::path candidate = dir / fmt::format("{}{}-{}", kTempPrefix, ::getpid(), n);
    // Private until it has taken the source's own mode, so a private photo is never readable
    // by others, not even for a moment.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      temp.path = candidate;
      temp.fd = fd;
      return {};
    }
    if (errno != EEXIST) return fail("cannot create temporary file: {}", std::strerror(errno));
  }
  return fail("cannot allocate a temporary file to overwrite {}", shown_output);
}

}  // namespace

Status replace_in_place(const ResolvedPath& output, imaging::ByteView bytes) {
  const std::string& shown = output.display;
  const fs::path target = real_target(output.path);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("cannot create {}: {}", text::to_valid_utf8(dir.native()), ec.message());

  TempSibling temp;
  TRY(create_temp(dir, shown, temp));
  int error = 0;
  if (!imaging::write_all(temp.fd, bytes, error)) return fail("cannot write {}: {}", shown, std::strerror(error));

  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    // Owner first: a change of owner may clear set-id bits that the mode then restores.
    if (::fchown(temp.fd, existing.st_uid, existing.st_gid) != 0) {
      // Not allowed for another user's file; the new file then belongs to us with the same mode.
    }
    ::fchmod(temp.fd, existing.st_mode & 07777);
  }
  if (::fsync(temp.fd) != 0) return fail("cannot write {}: {}", shown, std::strerror(errno));
  const int closed = ::close(temp.fd);
  temp.fd = -1;
  if (closed != 0) return fail("cannot write {}: {}", shown, std::strerror(errno));
  if (::rename(temp.path.c_str(), target.c_str()) != 0) return fail("cannot replace {}: {}", shown, std::strerror(errno));
  temp.renamed = true;
  return {};
}

}  // namespace velmora::rotate
