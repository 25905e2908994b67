#pragma once
// Where model files live and which are installed. Everything is in one folder, the models
// directory ("models" in the application data directory): each model under its catalog file
// name, a download in progress under that name followed by ".part", and the compiled-model cache
// ".coreml-cache", which this module never creates or removes. There is no index: a model is
// installed exactly when its file is a regular file (links followed) of at least one byte.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_dirs.h"
#include "core/json_write.h"
#include "core/result.h"
#include "models/catalog.h"

namespace velmora::models {

inline constexpr std::string_view kPartSuffix = ".part";
inline constexpr std::string_view kCoremlCacheDirName = ".coreml-cache";

// A catalog entry with its installation state, as list_models, download_model and delete_model
// answer it.
struct ModelStatus {
  ModelSpec spec;
  bool installed = false;
  std::optional<std::uint64_t> installed_bytes;
  std::optional<std::string> local_path;
  bool downloading = false;
};

// The models directory; nothing is created. "cannot resolve app data directory: {}".
Result<std::filesystem::path> resolve_models_dir(const AppDirs& dirs);

// dir joined with file_name when the name is one plain component ("x" and "x/" are; "", ".",
// "..", "/x", "./x", "../x" and "a/b" are not): "invalid model file name: {}" otherwise.
Result<std::filesystem::path> safe_model_path(const std::filesystem::path& dir, std::string_view file_name);

// The partial file of a download: "fileName" followed by ".part" in the models directory.
std::filesystem::path part_path(const std::filesystem::path& dir, std::string_view file_name);

// The installed test: a regular file, links followed, of at least one byte. Its size, or none.
std::optional<std::uint64_t> installed_size(const std::filesystem::path& path);

// The installed file of a model: the catalog's, directory's and file name's errors unchanged;
// "AI model '{}' is not downloaded yet" with the display name when the file is not installed.
Result<std::filesystem::path> resolve_installed_model_path(const AppDirs& dirs, std::string_view model_id);

// The entry's status; fails only on an unsafe file name.
Result<ModelStatus> status_for_spec(const ModelSpec& spec, const std::filesystem::path& models_dir, bool downloading);

// What a tool whose model is optional may use: the installed model file and the compiled-model
// cache folder, each none when it cannot be had. Never fails, creates nothing.
struct OptionalModelPaths {
  std::optional<std::filesystem::path> model;
  std::optional<std::filesystem::path> coreml_cache;
};
OptionalModelPaths resolve_optional_model_paths(const AppDirs& dirs, std::string_view model_id);

// The models directory joined with ".coreml-cache", or none when the directory cannot be resolved.
std::optional<std::filesystem::path> resolve_coreml_cache_dir(const AppDirs& dirs);

// A path as the interface shows it: bytes that are not valid UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace velmora::models

namespace velmora::json {
// The catalog record's keys, then the installation state; absent values as null.
template <>
struct Record<models::ModelStatus> {
  using S = models::ModelStatus;
  static constexpr auto fields =
      std::tuple{flat(&S::spec), field("installed", &S::installed), field("installedBytes", &S::installed_bytes),
                 field("localPath", &S::local_path), field("downloading", &S::downloading)};
};
}  // namespace velmora::json
