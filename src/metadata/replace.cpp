// Replacing a source file in place: a temporary sibling is written, synced and renamed over the
// real file, so a failure at any step leaves the source as it was.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "core/text.h"
#include "imaging/file_io.h"
#include "metadata/clean.h"

namespace velmora::metadata {

namespace {

constexpr unsigned kMaxTemporaryNames = 1000;
std::atomic<std::uint64_t> g_temporary_counter{1};

namespace fs = std::filesystem;

// A symbolic link is followed: the file it names is the one cleaned, the link stays a link.
fs::path real_target(const std::string& input) {
  std::error_code ec;
  fs::path canonical = fs::canonical(input, ec);
  return ec ? fs::path(input) : canonical;
}

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Status replace_file_in_place(const std::string& input, ByteView bytes) {
  const std::string shown = text::to_valid_utf8(input);
  const fs::path target = real_target(input);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("cannot create {}: {}", text::to_valid_utf8(folder.string()), ec.message());
  struct stat original {};
  const bool have_original = ::stat(target.c_str(), &original) == 0;
  const pid_t pid = ::getpid();
  for (unsigned attempt = 0; attempt < kMaxTemporaryNames; ++attempt) {
    const std::uint64_t n = g_temporary_counter.fetch_add(1, std::memory_order_relaxed);
    const fs::path temporary = folder / fmt::format(".velmora-exif-tmp-{}-{}", pid, n);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return fail("cannot create temporary file: {}", std::strerror(errno));
    if (have_original) {
      // Mode and owner of the file being replaced; an owner we may not give stays ours.
      ::fchmod(fd, original.st_mode & 07777);
      if (::fchown(fd, original.st_uid, original.st_gid) != 0) (void)0;
    }
    int error = 0;
    bool ok = imaging::write_all(fd, bytes, error);
    if (ok && ::fsync(fd) != 0) {
      ok = false;
      error = errno;
    }
    if (::close(fd) != 0 && ok) {
      ok = false;
      error = errno;
    }
    if (!ok) {
      ::unlink(temporary.c_str());
      return fail("cannot write {}: {}", shown, std::strerror(error));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      const int e = errno;
      ::unlink(temporary.c_str());
      return fail("cannot replace {}: {}", shown, std::strerror(e));
    }
    sync_folder(folder);
    return {};
  }
  return fail("cannot allocate a temporary file to overwrite {}", shown);
}

}  // namespace velmora::metadata
