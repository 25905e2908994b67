// Recovering the journals of batches whose process died: see rename/journal.h.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "rename/journal.h"
#include "rename/journal_format.h"

namespace velmora::rename {

namespace fs = std::filesystem;

namespace {

constexpr off_t kJournalLimit = off_t{256} << 20;
constexpr off_t kPointerLimit = 64 << 10;
constexpr std::string_view kStagingPrefix = ".velmora-rename-";

// A name within the folder: never a path, never the folder or its parent.
bool plain_name(std::string_view name) {
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool staging_name(std::string_view name) {
  return plain_name(name) && name.starts_with(kStagingPrefix) && name.ends_with(".tmp");
}

bool journal_name(std::string_view name) {
  return plain_name(name) && name.starts_with(kStagingPrefix) && name.ends_with(".journal");
}

bool take_name(std::string_view& bytes, std::string& out) {
  if (bytes.size() < 4) return false;
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[i]);
  bytes.remove_prefix(4);
  if (n > bytes.size()) return false;
  out.assign(bytes.substr(0, n));
  bytes.remove_prefix(n);
  return true;
}

// The whole content of an open regular file of this user no larger than `limit`; none else.
std::optional<std::string> read_own_file(int fd, off_t limit) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size > limit)
    return std::nullopt;
  std::string out(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t at = 0;
  while (at < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + at, out.size() - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  out.resize(at);
  return out;
}

enum class Outcome { Done, Keep };

// Puts the files of one journal back; Keep while its process runs or a file could not move.
Outcome recover_journal(const std::string& path) {
  const std::string folder = folder_of(path);
  if (path.empty() || path.front() != '/' || has_nul(path) || !journal_name(path.substr(path.rfind('/') + 1)))
    return Outcome::Done;
  FileDescriptor fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    const int error = errno;
    if (error == ELOOP) return Outcome::Done;  // a link is never followed
    // Gone with its folder still there: the batch finished. A folder that is not there may be
    // on a drive not mounted now.
    return error == ENOENT && path_exists(folder) ? Outcome::Done : Outcome::Keep;
  }
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return Outcome::Keep;  // its batch is still running
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || st.st_nlink == 0) return Outcome::Done;  // finished meanwhile
  const auto bytes = read_own_file(fd.get(), kJournalLimit);
  if (!bytes) return Outcome::Done;  // not ours to act on: only the pointer goes
  const JournalContent content = parse_journal(*bytes);
  bool left = false;
  for (const auto& e : content.entries) {
    const std::string staged = join_path(folder, e.staging);
    if (!path_exists(staged)) continue;
    if (content.committed && !e.to.empty() && move_noreplace(staged, join_path(folder, e.to)) == 0) continue;
    if (move_noreplace(staged, join_path(folder, e.from)) != 0) left = true;
  }
  if (left) return Outcome::Keep;
  ::unlink(path.c_str());
  sync_folder(folder);
  return Outcome::Done;
}

// A pointer still under its hidden name ".{pid}-{n}" whose writer was killed: its process is gone
// and nothing holds its lock. One of a process that runs (or whose pid is unreadable) stays.
bool dead_pointer_temp(const fs::path& path) {
  const std::string name = path.filename().native();
  const auto dash = name.find('-');
  if (name.size() < 4 || name.front() != '.' || dash == std::string::npos || dash < 2) return false;
  pid_t pid = 0;
  for (std::size_t i = 1; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 100'000'000) return false;
    pid = pid * 10 + (name[i] - '0');
  }
  if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) return false;
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  return fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

JournalContent parse_journal(std::string_view bytes) {
  JournalContent out;
  if (!bytes.starts_with(kJournalHeader)) return out;
  bytes.remove_prefix(kJournalHeader.size());
  while (!bytes.empty()) {
    const char tag = bytes.front();
    bytes.remove_prefix(1);
    if (tag == 'C') {
      out.committed = true;
      continue;
    }
    JournalEntry e;
    if (tag != 'E' || !take_name(bytes, e.staging) || !take_name(bytes, e.from) || !take_name(bytes, e.to)) break;
    if (!staging_name(e.staging) || !plain_name(e.from) || (!e.to.empty() && !plain_name(e.to))) continue;
    out.entries.push_back(std::move(e));
  }
  return out;
}

void recover_staged_files(const fs::path& index) {
  static std::mutex serial;
  std::lock_guard lock(serial);
  std::error_code ec;
  for (fs::directory_iterator it(index, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path pointer = it->path();
    if (pointer.filename().native().starts_with(".")) {  // being written, or left by a kill
      if (dead_pointer_temp(pointer)) ::unlink(pointer.c_str());
      continue;
    }
    FileDescriptor fd(::open(pointer.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) continue;
    // A batch holds its pointer locked from before its journal exists: a live one is left alone.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) continue;
    const auto journal = read_own_file(fd.get(), kPointerLimit);
    if (!journal) continue;
    if (recover_journal(*journal) == Outcome::Done) ::unlink(pointer.c_str());
  }
}

void recover_staged_files() {
  if (const auto index = default_journal_index()) recover_staged_files(*index);
}

}  // namespace velmora::rename
