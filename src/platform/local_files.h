#pragma once
// The local-file scheme through which the page shows the user's images by path:
// "asset://localhost/" followed by the percent-encoded absolute path. Only image and preview
// files inside the scope are served, both checked on the file actually opened (symbolic links
// and ".." resolved); everything else is refused before a byte is read.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace velmora {
class AppDirs;
}

namespace velmora::platform {

inline constexpr std::string_view kLocalFileScheme = "asset";

// Folders whose whole trees the page may load from, in their real (resolved) form, and what the
// user picked or dropped elsewhere: those files exactly, and the files directly inside a chosen
// folder (what a folder's listing shows), never the folders around them.
struct FileScope {
  std::vector<std::filesystem::path> roots;
  std::set<std::filesystem::path> files;
  std::set<std::filesystem::path> folders;
  bool contains(const std::filesystem::path& real_path) const;
  // Takes in a path the user chose; one that does not resolve grants nothing.
  void grant(const std::filesystem::path& chosen);
};

// "$HOME/**", "/Volumes/**", Linux's mount roots "/media/**" and "/run/media/**", and the
// application's cache folder (its thumbnails and previews) wherever XDG puts it. A folder that
// does not exist yet keeps its place: its nearest existing ancestor is resolved and the rest
// follows as written, so the application's own folders are in scope whenever they are made.
FileScope default_file_scope(const AppDirs& dirs);

// The path a scheme URL names, percent-decoded; one of two leading slashes removed.
Result<std::string> path_from_file_url(std::string_view url);

// Image and preview types only, by the real file's extension.
bool is_servable_image(const std::filesystem::path& real_path);

struct OpenedFile {
  int fd = -1;  // the caller owns it
  std::string content_type;
  std::uint64_t size = 0;
};

struct FileRefusal {
  int status;  // 400 bad address, 403 outside the scope or not an image, 404 missing
  std::string message;
};

std::expected<OpenedFile, FileRefusal> open_scoped_image(const FileScope& scope, std::string_view url);

}  // namespace velmora::platform
