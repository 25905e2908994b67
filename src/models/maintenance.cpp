/*
 * Opens the models directory and deletes a model's files. Deletion goes through checks, removals,
 * a status read back from the disk, and last the cache invalidation.
 */
#include "models/maintenance.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/open_folder.h"

namespace velmora::models {

namespace {

// Removes a file; one that is not there is no failure.
Status remove_file(const std::filesystem::path& path) {
  // ENOENT counts as success, so a model with only a partial file, or with neither file, can be
  // deleted.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
  return fail("failed to delete model file: {}", std::error_code(errno, std::system_category()).message());
}

}  // namespace

Result<std::string> open_models_dir(const AppDirs& dirs) {
  return platform::open_folder(TRY(resolve_models_dir(dirs)), "models");
}

Result<ModelStatus> delete_model(const AppDirs& dirs, const ModelManager& manager, const ModelCacheRegistry& caches,
                                 std::string_view model_id) {
  const ModelSpec spec = TRY(find_spec(model_id));
  // Asked before any removal, because a running transfer writes the partial file that is unlinked
  // below.
  if (manager.is_downloading(model_id)) return fail("Cannot delete model while it is downloading");
  const auto dir = TRY(resolve_models_dir(dirs));
  const auto path = TRY(safe_model_path(dir, spec.file_name));
  TRY(remove_file(path));
  TRY(remove_file(part_path(dir, spec.file_name)));
  auto status = TRY(status_for_spec(spec, dir, false));
  caches.invalidate_all();
  return status;
}

}  // namespace velmora::models
