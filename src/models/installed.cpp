/*
 * Derives model paths from the application data directory and reads the installation state from
 * the disk at each call. Lookups run in a fixed order: catalog entry, models directory, file name
 * check, then the file itself, and the first failure is returned. Nothing is cached or created
 * here, so an answer holds only for the moment of the call.
 */
#include "models/installed.h"

#include <sys/stat.h>

#include <vector>

#include "core/text.h"

namespace velmora::models {

Result<std::filesystem::path> resolve_models_dir(const AppDirs& dirs) {
  auto data = dirs.data_dir();
  if (!data) return fail("cannot resolve app data directory: {}", data.error());
  return *data / "models";
}

Result<std::filesystem::path> safe_model_path(const std::filesystem::path& dir, std::string_view file_name) {
  // Read as a relative path: a leading "." counts as a component of its own, later "." entries
  // and empty ones (repeated or trailing separators) do not.
  std::vector<std::string_view> components;
  bool plain = !file_name.empty() && file_name.front() != '/';
  std::size_t start = 0;
  // Runs while start is at most the size, so the empty piece after a trailing separator is visited
  // too: "x/" gives "x" and then "", which is skipped.
  for (bool first = true; plain && start <= file_name.size(); first = false) {
    std::size_t end = file_name.find('/', start);
    if (end == std::string_view::npos) end = file_name.size();
    std::string_view part = file_name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || (part == "." && !first)) continue;
    if (part == "." || part == "..") plain = false;
    components.push_back(part);
  }
  // "a/b" collects two components and "/" is refused by its first character.
  if (!plain || components.size() != 1) return fail("invalid model file name: {}", file_name);
  // Joins the parsed component rather than file_name, so "x/" yields dir/x without the trailing
  // separator.
  return dir / std::string(components.front());
}

std::filesystem::path part_path(const std::filesystem::path& dir, std::string_view file_name) {
  return dir / (std::string(file_name) + std::string(kPartSuffix));
}

std::optional<std::uint64_t> installed_size(const std::filesystem::path& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts; an empty file does not.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

Result<std::filesystem::path> resolve_installed_model_path(const AppDirs& dirs, std::string_view model_id) {
  const ModelSpec spec = TRY(find_spec(model_id));
  const auto dir = TRY(resolve_models_dir(dirs));
  auto path = TRY(safe_model_path(dir, spec.file_name));
  if (!installed_size(path)) return fail("AI model '{}' is not downloaded yet", spec.name);
  return path;
}

// The caller supplies downloading; it is not looked up here. Size and path stay unset unless the
// file is installed.
Result<ModelStatus> status_for_spec(const ModelSpec& spec, const std::filesystem::path& models_dir, bool downloading) {
  const auto path = TRY(safe_model_path(models_dir, spec.file_name));
  ModelStatus status;
  status.spec = spec;
  status.downloading = downloading;
  if (auto size = installed_size(path)) {
    status.installed = true;
    status.installed_bytes = *size;
    status.local_path = path_text(path);
  }
  return status;
}

std::optional<std::filesystem::path> resolve_coreml_cache_dir(const AppDirs& dirs) {
  auto dir = resolve_models_dir(dirs);
  if (!dir) return std::nullopt;
  return *dir / std::string(kCoremlCacheDirName);
}

// The two paths are independent: the cache folder is given even when the model is unknown or not
// downloaded.
OptionalModelPaths resolve_optional_model_paths(const AppDirs& dirs, std::string_view model_id) {
  OptionalModelPaths paths;
  if (auto model = resolve_installed_model_path(dirs, model_id)) paths.model = std::move(*model);
  paths.coreml_cache = resolve_coreml_cache_dir(dirs);
  return paths;
}

std::string path_text(const std::filesystem::path& path) { return text::to_valid_utf8(path.native()); }

}  // namespace velmora::models
