#include "models/maintenance.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/process.h"

namespace velmora::models {

namespace {

// Removes a file; one that is not there is no failure.
Status remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
  return fail("failed to delete model file: {}", std::error_code(errno, std::system_category()).message());
}

}  // namespace

Result<std::string> open_models_dir(const AppDirs& dirs) {
  const auto dir = TRY(resolve_models_dir(dirs));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail("cannot create models directory: {}", ec.message());
  const std::string text = path_text(dir);
  // The real path goes to the program, as one argument; the text is only for messages.
  auto ran = platform::run_program({"xdg-open", dir.string()}, platform::ProgramOptions{.capture_output = false, .stdin_text = std::nullopt});
  if (!ran) return fail("cannot open Finder: {}", ran.error());
  if (!ran->succeeded()) return fail("Finder could not open {}", text);
  return text;
}

Result<ModelStatus> delete_model(const AppDirs& dirs, const ModelManager& manager, const ModelCacheRegistry& caches,
                                 std::string_view model_id) {
  const ModelSpec spec = TRY(find_spec(model_id));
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
