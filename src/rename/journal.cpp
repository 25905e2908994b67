// Writing the crash journals of a batch. The format is length-prefixed, since a file name may
// hold any byte but NUL and '/': a header line, then per staged file 'E' and three names (the
// staging name, the name it had, the name it is bound for or empty), each as a 4-byte
// little-endian length and its bytes; 'C' marks the point of no return.

#include "rename/journal.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>

#include "core/app_dirs.h"
#include "rename/journal_format.h"

namespace velmora::rename {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> journal_counter{1};
std::atomic<StageHook> stage_hook{nullptr};

void put_name(std::string& out, std::string_view name) {
  const auto n = static_cast<std::uint32_t>(name.size());
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((n >> shift) & 0xFF));
  out.append(name);
}

std::string_view base_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string absolute_folder(const std::string& path) {
  const std::string folder = folder_of(path);
  std::error_code ec;
  const fs::path absolute = fs::absolute(folder.empty() ? "." : folder, ec);
  return ec ? std::string() : absolute.lexically_normal().native();
}

struct Pointer {
  std::string path;
  FileDescriptor fd;  // locked while the batch runs, as its journal is
};

// The pointer is written under a hidden name and then given its own, so that recovery never
// reads one half written. It is locked before it has content, so a hidden one that can be locked
// and whose process is gone was left by a kill.
Pointer write_pointer(const fs::path& index, const std::string& journal) {
  std::error_code ec;
  fs::create_directories(index, ec);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto n = journal_counter.fetch_add(1, std::memory_order_relaxed);
    const std::string name = fmt::format("{}-{}", ::getpid(), n);
    const fs::path hidden = index / ("." + name), final_path = index / name;
    FileDescriptor fd(::open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
      if (errno == EEXIST) continue;
      return {};
    }
    ::flock(fd.get(), LOCK_EX);
    at_stage_point(StagePoint::PointerOpened);
    const bool written = write_all(fd.get(), journal) && ::fsync(fd.get()) == 0;
    if (written && move_noreplace(hidden.native(), final_path.native()) == 0) {
      sync_folder(index.native());
      return {final_path.native(), std::move(fd)};
    }
    ::unlink(hidden.c_str());
    if (!written) return {};
  }
  return {};
}

}  // namespace

struct StagingJournals::Journal {
  std::string folder;
  std::string path;
  std::string pointer;
  FileDescriptor pointer_fd;
  FileDescriptor fd;
  std::string pending;
  std::vector<std::string> staged;

  bool flush() {
    if (!fd || pending.empty()) return true;
    const bool ok = write_all(fd.get(), pending) && ::fdatasync(fd.get()) == 0;
    pending.clear();
    return ok;
  }
};

std::optional<fs::path> default_journal_index() {
  auto data = AppDirs().data_dir();
  if (!data) return std::nullopt;
  return *data / "rename-journals";
}

StagingJournals::StagingJournals(std::optional<fs::path> index) : index_(std::move(index)) {}

StagingJournals::~StagingJournals() {
  for (auto& j : journals_) {
    bool left = false;
    for (const auto& s : j->staged) left = left || path_exists(s);
    if (left || !j->fd) continue;
    ::unlink(j->path.c_str());
    if (!j->pointer.empty()) ::unlink(j->pointer.c_str());
  }
}

StagingJournals::Journal* StagingJournals::journal_for(const std::string& from) {
  const std::string folder = absolute_folder(from);
  for (auto& j : journals_)
    if (j->folder == folder) return j.get();
  auto j = std::make_unique<Journal>();
  j->folder = folder;
  // The pointer comes first: a kill at any moment then leaves nothing that recovery does not
  // know of (a pointer whose journal is not there yet is simply dropped).
  for (int attempt = 0; !folder.empty() && attempt < 100; ++attempt) {
    const auto n = journal_counter.fetch_add(1, std::memory_order_relaxed);
    j->path = join_path(folder, fmt::format(".velmora-rename-{}-{}.journal", ::getpid(), n));
    Pointer pointer;
    if (index_) {
      pointer = write_pointer(*index_, j->path);
      if (pointer.path.empty()) break;  // a journal recovery could not find would outlive a kill
    }
    j->fd = FileDescriptor(::open(j->path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    const int error = errno;
    if (j->fd) {
      j->pointer = std::move(pointer.path);
      j->pointer_fd = std::move(pointer.fd);
      break;
    }
    if (!pointer.path.empty()) ::unlink(pointer.path.c_str());
    if (error != EEXIST) break;
  }
  if (j->fd) {
    ::flock(j->fd.get(), LOCK_EX);  // held until the descriptor closes: the mark of a live batch
    j->pending = std::string(kJournalHeader);
    if (!j->flush()) {
      j->fd = FileDescriptor();
      ::unlink(j->path.c_str());
      if (!j->pointer.empty()) ::unlink(j->pointer.c_str());
      j->pointer.clear();
      j->pointer_fd = FileDescriptor();
    } else {
      sync_folder(folder);
      at_stage_point(StagePoint::JournalWritten);
    }
  }
  journals_.push_back(std::move(j));
  return journals_.back().get();
}

std::vector<Staged> StagingJournals::stage(const std::vector<StageMove>& moves) {
  std::vector<std::pair<Journal*, std::string>> chosen;
  const auto record = [](Journal* j, const std::string& staging, const StageMove& m) {
    if (!j->fd) return;
    const bool same_folder = normal_path(folder_of(*m.from)) == normal_path(folder_of(*m.to));
    j->pending.push_back('E');
    put_name(j->pending, base_name(staging));
    put_name(j->pending, base_name(*m.from));
    put_name(j->pending, same_folder ? base_name(*m.to) : std::string_view());
  };
  for (const auto& m : moves) {
    Journal* j = journal_for(*m.from);
    chosen.emplace_back(j, staging_temp_path(*m.from));
    record(j, chosen.back().second, m);
  }
  for (auto& j : journals_) j->flush();
  std::vector<Staged> out;
  for (std::size_t k = 0; k < moves.size(); ++k) {
    auto& [j, staging] = chosen[k];
    int error = move_noreplace(*moves[k].from, staging);
    // Another process took the name between the look and the move: record the next one first.
    for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
      staging = staging_temp_path(*moves[k].from);
      record(j, staging, moves[k]);
      j->flush();
      error = move_noreplace(*moves[k].from, staging);
    }
    if (error == 0) j->staged.push_back(staging);
    out.push_back(error == 0 ? Staged{staging, 0} : Staged{"", error});
  }
  return out;
}

void StagingJournals::commit() {
  for (auto& j : journals_) {
    if (!j->fd) continue;
    j->pending.push_back('C');
    j->flush();
  }
}

void set_stage_hook(StageHook hook) { stage_hook.store(hook); }

void at_stage_point(StagePoint point) {
  if (const StageHook hook = stage_hook.load()) hook(point);
}

}  // namespace velmora::rename
