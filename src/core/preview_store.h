#pragma once
// Where a tool keeps the previews it renders: a folder private to the user (0700, ours, no
// symbolic link) under the application cache, files created exclusively (never written through
// a link or over an existing file), and the one current preview of the tool, which only a preview
// requested after it may replace: previews that finish out of order never leave an older one in
// place of a newer. Clearing, by command or when the tool's state is destroyed at close, deletes
// the current file and every file in the folder named as the tool names its own.
//
// Folder names are the tool's ("gif-preview", "vectorize-preview", "white-bg-preview"), file
// names its own rule ("preview-N.svg", "wbg-N.png").

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_dirs.h"
#include "core/result.h"

namespace velmora {

// Makes `dir` 0700 when missing and checks that what is there is a folder of ours, no link. The
// error is the reason alone ("{dir} is not a folder", "{dir} belongs to another user", the
// system's text), for the caller to put in its own sentence.
Result<void> ensure_private_dir(const std::filesystem::path& dir);

// `dir`'s missing parents made as usual, then `dir` as above, for a sentence that names `dir`
// already: the error is the system's text alone, "Not a directory" for something there that is
// not a folder (or is a link) and "Permission denied" for another user's folder.
Result<void> make_private_dir_tree(const std::filesystem::path& dir);

// "{temp}/{name}-{uid}", made as above and refused when open to other users. Reason-only errors.
Result<std::filesystem::path> private_temp_dir(std::string_view name);

// "{cache}/{name}" made private (the cache itself as usual); without a cache directory,
// "{temp}/velmora-{uid}/{name}". Reason-only errors.
Result<std::filesystem::path> private_cache_dir(const AppDirs& dirs, std::string_view name);

// Creates `path` (0600; it must not exist yet, and is never reached through a link) holding
// `bytes`. Answers 0, or the errno of the failure, after which no partial file is left.
int write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Deletes the regular files in `dir` whose names `is_ours` accepts; symbolic links, folders and
// other names are left alone, and a `dir` that is itself a symbolic link is not entered.
void remove_files_named(const std::filesystem::path& dir, const std::function<bool(std::string_view)>& is_ours);

// Deletes the file it names when dropped or given another; moves hand the file on. For a preview
// that lives as long as what it shows (an image session's current preview, one of its kept ones).
class OwnedFile {
 public:
  OwnedFile() = default;
  explicit OwnedFile(std::filesystem::path path) : path_(std::move(path)) {}
  OwnedFile(OwnedFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.reset(); }
  OwnedFile& operator=(OwnedFile&& other) noexcept;
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  ~OwnedFile() { reset(); }

  // Keeps `path`, deleting the file held before when it is another one.
  void replace(std::filesystem::path path);
  // Deletes the file (a failure is ignored) and holds none.
  void reset();
  const std::optional<std::filesystem::path>& path() const { return path_; }

 private:
  std::optional<std::filesystem::path> path_;
};

// The preview files of a tool that shows several at once (one per image: white background,
// outline), in the order written, duplicates allowed, until the tool is asked to delete them all.
// They outlive the process: a file is deleted only through delete_all. Locked on its own.
class PreviewFiles {
 public:
  void record(std::filesystem::path file);
  // Deletes every recorded file (one already gone is no error) and empties the list.
  void delete_all();

 private:
  std::mutex lock_;
  std::vector<std::filesystem::path> files_;
};

class PreviewStore {
 public:
  using NameRule = std::function<bool(std::string_view)>;

  // `is_ours`: the names of the tool's files in its folder, which clearing deletes.
  explicit PreviewStore(NameRule is_ours) : is_ours_(std::move(is_ours)) {}
  PreviewStore(const PreviewStore&) = delete;
  PreviewStore& operator=(const PreviewStore&) = delete;
  ~PreviewStore() { clear(); }

  // The folder clearing sweeps (the last one given).
  void set_folder(const std::filesystem::path& dir);

  // Creates a new file in `dir` named `next_name()`, asking again while the name is taken (a file
  // left by an earlier run), up to a thousand times. The error is the system's text.
  static Result<std::filesystem::path> create_file(const std::filesystem::path& dir,
                                                   const std::function<std::string()>& next_name,
                                                   std::span<const std::uint8_t> bytes);

  // Taken when a preview is requested: orders previews by when they were asked for.
  std::uint64_t begin();
  // Keeps `file` as the current preview and deletes the one it replaces; a preview requested
  // before the current one (or before the last clearing) is deleted instead. True when kept.
  bool keep(std::uint64_t ticket, std::filesystem::path file);
  std::optional<std::filesystem::path> current() const;
  // Deletes the current preview and the tool's files in its folder; previews requested before it
  // are no longer kept. Cannot fail.
  void clear();

 private:
  NameRule is_ours_;
  mutable std::mutex lock_;
  std::uint64_t tickets_ = 0;
  std::uint64_t current_ticket_ = 0;  // of the kept preview, or of the last clearing
  std::optional<std::filesystem::path> current_;
  std::optional<std::filesystem::path> folder_;
};

}  // namespace velmora
