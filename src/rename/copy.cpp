/*
 * Carries out a rename batch in copy mode, leaving the sources where they are. Entries are first
 * checked and given a target name, then conflicts are settled by policy, and only after that are
 * folders made and files copied. Each copy that succeeds is recorded with the new file's identity,
 * and the manager's history receives the batch if at least one did.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "rename/plan.h"
#include "rename/rename.h"

namespace velmora::rename {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes early so that the caller sees close's error, which can report a late write failure; fd_
  // becomes -1 so the destructor does not close the number again.
  int release_close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

int copy_contents(int in, int out) {
  bool kernel_copy = true;
  char buffer[1 << 16];
  for (;;) {
    if (kernel_copy) {
      // Null offsets make the kernel advance both descriptors' own positions, so if a later call
      // fails, the read and write loop below carries on exactly where this stopped.
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (n > 0) continue;
      if (n == 0) return 0;
      if (errno == EINTR) continue;
      // These errors mean the kernel cannot copy between this pair of files, so plain reads and
      // writes take over; any other error ends the copy.
      if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno;
      kernel_copy = false;
    }
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      // A write of 0 bytes is reported as a full disk, since retrying it could loop forever.
      if (w <= 0) return w < 0 ? errno : ENOSPC;
      done += w;
    }
  }
}

// Copies the contents and permission bits onto a name that must be free; a partial copy is
// removed. 0, or the error number.
int copy_new_file(const std::string& source, const std::string& target) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return errno;
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return errno;
  // O_EXCL refuses an existing name, so the unlink below can only follow a file created here. Mode
  // 0600 keeps the contents private to the owner until the copy is complete.
  Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) return errno;
  int error = copy_contents(in.get(), out.get());
  // fchmod is not subject to the umask, so the source's bits, including setuid, setgid and sticky,
  // are requested exactly.
  if (error == 0 && ::fchmod(out.get(), st.st_mode & 07777) != 0) error = errno;
  const int close_error = out.release_close();
  if (error == 0) error = close_error;
  if (error != 0) ::unlink(target.c_str());
  return error;
}

}  // namespace

RenameExecuteResult execute_copy(RenameManager& manager, std::string batch_id, const RenameExecuteRequest& request) {
  RenameExecuteResult result;
  result.batch_id = std::move(batch_id);
  result.mode = RenameOutputMode::Copy;
  const auto& entries = request.entries;

  std::vector<const std::string*> targets;
  for (const auto& e : entries) targets.push_back(&e.target);
  // No names are passed as moving away: in copy mode every source keeps its own.
  KeySet occupied = occupied_names(targets, {});
  std::vector<std::pair<std::size_t, std::string>> plan;
  std::vector<std::size_t> conflicts;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    if (auto bad = validate_target_name(e.target)) {
      result.failed.push_back({e.source, e.target, *bad});
      continue;
    }
    if (!is_regular_file(e.source)) {
      result.failed.push_back({e.source, e.target, "source file does not exist"});
      continue;
    }
    std::string target = e.target;
    std::string key = path_key(target);
    const Claim claim = claim_target(request.conflict_policy, target, key, occupied);
    if (claim == Claim::Go) plan.emplace_back(i, std::move(target));
    else if (claim == Claim::Exhausted) result.failed.push_back({e.source, e.target, std::string(kNoSuffixText)});
    else conflicts.push_back(i);
  }
  for (auto i : conflicts) {
    if (request.conflict_policy == ConflictPolicy::Abort)
      result.failed.push_back({entries[i].source, entries[i].target, std::string(kConflictText)});
    else result.skipped.push_back({entries[i].source, entries[i].target, "conflict"});
  }
  // One conflict under Abort stops the batch before any folder or file is created.
  if (request.conflict_policy == ConflictPolicy::Abort && !conflicts.empty()) {
    result.undo_count = manager.history_count();
    return result;
  }

  std::vector<std::optional<FileIdentity>> copies;
  for (const auto& [i, target] : plan) {
    const auto& e = entries[i];
    if (const int error = make_folders(folder_of(target)); error != 0) {
      result.failed.push_back({e.source, e.target, "cannot create output folder: " + os_error_text(error)});
      continue;
    }
    if (const int error = copy_new_file(e.source, target); error != 0) {
      result.failed.push_back({e.source, e.target, "cannot copy file: " + os_error_text(error)});
      continue;
    }
    result.applied.push_back({e.source, target});
    // Appended together with applied, so copies[k] describes the file of applied[k]; an entry that
    // failed adds to neither.
    copies.push_back(identity_of(target));
  }
  if (result.applied.empty()) result.undo_count = manager.history_count();
  else
    result.undo_count =
        manager.push_history({result.batch_id, result.applied, RenameOutputMode::Copy, std::move(copies)});
  return result;
}

}  // namespace velmora::rename
