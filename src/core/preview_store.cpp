/*
 * Makes private folders and new files through POSIX calls, and keeps track of which preview files
 * are to be deleted. The folder functions share check_private_dir and differ in how they word its
 * faults. For a PreviewStore, begin hands out a ticket when a preview is requested, and keep later
 * installs the finished file or deletes it, depending on that ticket. The ticket state is guarded
 * by one mutex; create_file is static and writes without it, so a slow write does not hold up the
 * store.
 */
#include "core/preview_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace velmora {

namespace {

std::unexpected<std::string> reason(std::string text) { return std::unexpected(std::move(text)); }

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

enum class DirFault { None, System, NotFolder, NotOurs };

struct DirCheck {
  DirFault fault = DirFault::None;
  int error = 0;  // errno, for DirFault::System
};

DirCheck check_private_dir(const std::filesystem::path& dir) {
  // Creating first and accepting EEXIST leaves no gap between a test and the creation; the checks
  // below then judge whatever stands there. lstat does not follow links, so even a link to a
  // folder of ours counts as NotFolder.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {DirFault::System, errno};
  struct stat status {};
  if (::lstat(dir.c_str(), &status) != 0) return {DirFault::System, errno};
  if (S_ISLNK(status.st_mode) || !S_ISDIR(status.st_mode)) return {DirFault::NotFolder};
  if (status.st_uid != ::geteuid()) return {DirFault::NotOurs};
  return {};
}

}  // namespace

Result<void> ensure_private_dir(const std::filesystem::path& dir) {
  switch (const DirCheck check = check_private_dir(dir); check.fault) {
    case DirFault::None: return {};
    case DirFault::System: return reason(std::strerror(check.error));
    case DirFault::NotFolder: return reason(fmt::format("{} is not a folder", dir.string()));
    case DirFault::NotOurs: return reason(fmt::format("{} belongs to another user", dir.string()));
  }
  return {};
}

Result<void> make_private_dir_tree(const std::filesystem::path& dir) {
  std::error_code ec;
  // Only the parents are made here, with the usual mode; the last component is left to
  // check_private_dir, which creates it 0700.
  std::filesystem::create_directories(dir.parent_path(), ec);
  if (ec) return reason(ec.message());
  switch (const DirCheck check = check_private_dir(dir); check.fault) {
    case DirFault::None: return {};
    case DirFault::System: return reason(std::strerror(check.error));
    case DirFault::NotFolder: return reason(std::strerror(ENOTDIR));
    case DirFault::NotOurs: return reason(std::strerror(EACCES));
  }
  return {};
}

Result<std::filesystem::path> private_temp_dir(std::string_view name) {
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  const auto dir = temp / fmt::format("{}-{}", name, ::geteuid());
  TRY(ensure_private_dir(dir));
  struct stat status {};
  if (::lstat(dir.c_str(), &status) != 0) return reason(std::strerror(errno));
  // The 0700 given to mkdir applies only to a folder it creates, so one that already existed is
  // tested here: 0755 leaves 055 under the mask and is refused, 0700 leaves 0.
  if ((status.st_mode & 077) != 0) return reason(fmt::format("{} is open to other users", dir.string()));
  return dir;
}

Result<std::filesystem::path> private_cache_dir(const AppDirs& dirs, std::string_view name) {
  std::filesystem::path base;
  if (auto cache = dirs.cache_dir()) {
    base = *cache;
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    if (ec) return reason(ec.message());
  } else {
    base = TRY(private_temp_dir("velmora"));
  }
  TRY(ensure_private_dir(base / name));
  return base / name;
}

int write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  for (std::size_t done = 0; done < bytes.size() && error == 0;) {
    // A write may take fewer bytes than offered, so the loop goes on from `done`; an interrupted
    // one is repeated from the same place.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR) error = errno;
  }
  // close can report a write failure that was held back until then, so it counts too, unless an
  // earlier error is already recorded.
  if (::close(fd) != 0 && error == 0) error = errno;
  // An existing file has already made open fail with EEXIST, so what is removed here is the file
  // this call created.
  if (error != 0) ::unlink(path.c_str());
  return error;
}

void remove_files_named(const std::filesystem::path& dir, const std::function<bool(std::string_view)>& is_ours) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  // On success the listing owns `fd` and closedir closes it; only the failure branch closes it
  // directly.
  DIR* listing = ::fdopendir(fd);
  if (!listing) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (!is_ours(entry->d_name)) continue;
    struct stat status {};
    // Looking up and deleting relative to `fd` keeps both in the folder that was opened, even if
    // its path is renamed meanwhile. The type test also drops "." and "..", should the rule accept
    // them.
    if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) continue;
    ::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(listing);
}

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
  // Without this test, assigning an object to itself would delete the file it is meant to keep.
  if (this != &other) {
    reset();
    path_ = std::move(other.path_);
    // A moved-from optional still holds a value, so it is emptied here; otherwise the other
    // object's destructor would try to delete a file it no longer owns.
    other.path_.reset();
  }
  return *this;
}

void OwnedFile::replace(std::filesystem::path path) {
  // The same path again means the file was handed over anew, so it must stay on disk.
  if (path_ && *path_ != path) reset();
  path_ = std::move(path);
}

void OwnedFile::reset() {
  if (!path_) return;
  remove_quietly(*path_);
  path_.reset();
}

void PreviewFiles::record(std::filesystem::path file) {
  std::lock_guard lock(lock_);
  files_.push_back(std::move(file));
}

void PreviewFiles::delete_all() {
  std::vector<std::filesystem::path> files;
  {
    std::lock_guard lock(lock_);
    // The list is taken out under the lock and the files are deleted after it, so record is not
    // blocked by disk work; a file recorded meanwhile waits for the next call.
    files.swap(files_);
  }
  for (const auto& file : files) remove_quietly(file);
}

void PreviewStore::set_folder(const std::filesystem::path& dir) {
  std::lock_guard lock(lock_);
  folder_ = dir;
}

Result<std::filesystem::path> PreviewStore::create_file(const std::filesystem::path& dir,
                                                        const std::function<std::string()>& next_name,
                                                        std::span<const std::uint8_t> bytes) {
  // Names are asked for again only past files that already hold them, and not without end.
  constexpr int kMaxTakenNames = 1000;
  // Starting from EEXIST lets the loop begin. Any other failure, such as a full disk, ends it at
  // once, and if every try meets a taken name the EEXIST text is answered. `next_name` must give a
  // different name each time for the retries to help.
  int error = EEXIST;
  for (int taken = 0; error == EEXIST && taken < kMaxTakenNames; ++taken) {
    const auto path = dir / next_name();
    error = write_new_file(path, bytes);
    if (error == 0) return path;
  }
  return reason(std::error_code(error, std::generic_category()).message());
}

std::uint64_t PreviewStore::begin() {
  std::lock_guard lock(lock_);
  // The first ticket is 1, above the initial current_ticket_ of 0, so a first preview can be kept.
  return ++tickets_;
}

bool PreviewStore::keep(std::uint64_t ticket, std::filesystem::path file) {
  std::lock_guard lock(lock_);
  // If tickets 1 and 2 are out and 2 finishes first, current_ticket_ becomes 2; when 1 arrives, 1
  // <= 2 and its file is deleted.
  if (ticket <= current_ticket_) {
    remove_quietly(file);
    return false;
  }
  if (current_ && *current_ != file) remove_quietly(*current_);
  current_ticket_ = ticket;
  current_ = std::move(file);
  return true;
}

std::optional<std::filesystem::path> PreviewStore::current() const {
  std::lock_guard lock(lock_);
  // Answers a copy, since keep or clear may change the member as soon as the lock is released.
  return current_;
}

void PreviewStore::clear() {
  std::lock_guard lock(lock_);
  if (current_) remove_quietly(*current_);
  current_.reset();
  // Outdates every ticket handed out so far: with tickets_ at 5, previews 1 to 5 still being made
  // are refused by keep, and 6 is the next accepted.
  current_ticket_ = tickets_;
  // Calling an empty std::function would throw, so the sweep needs a rule as well as a folder.
  if (folder_ && is_ours_) remove_files_named(*folder_, is_ours_);
}

}  // namespace velmora
