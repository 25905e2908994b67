#include "imaging/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/text.h"
#include "imaging/file_io.h"
#include "imaging/pending_file.h"

namespace velmora::imaging {

namespace fs = std::filesystem;

namespace {

fs::path real_target(const fs::path& file) {
  std::error_code ec;
  fs::path canonical = fs::canonical(file, ec);
  return ec ? file : canonical;
}

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Status replace_file_in_place(const fs::path& file, ByteView bytes, const std::string& shown) {
  const fs::path target = real_target(file);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("cannot create {}: {}", text::to_valid_utf8(folder.native()), ec.message());

  struct stat original {};
  const bool have_original = ::stat(target.c_str(), &original) == 0;
  // Private until it has taken the source's own mode, so a private photo is never readable by
  // others, not even for a moment.
  auto pending = PendingFile::create(folder, have_original ? 0600 : 0666);
  if (!pending) return fail("cannot create temporary file: {}", pending.error());
  int error = 0;
  if (!write_all(pending->fd(), bytes, error)) return fail("cannot write {}: {}", shown, std::strerror(error));
  if (have_original) {
    // Owner first: a change of owner may clear set-id bits that the mode then restores. An
    // owner we may not give stays ours.
    if (::fchown(pending->fd(), original.st_uid, original.st_gid) != 0) (void)0;
    ::fchmod(pending->fd(), original.st_mode & 07777);
  }
  if (::fsync(pending->fd()) != 0) return fail("cannot write {}: {}", shown, std::strerror(errno));
  if (const int replaced = pending->publish_replacing(target); replaced != 0)
    return fail("cannot replace {}: {}", shown, publish_error_text(replaced));
  sync_folder(folder);
  return {};
}

}  // namespace velmora::imaging
