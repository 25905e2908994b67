/*
 * Connects the dispatcher's outline commands to the functions that do the work. Each body takes
 * the managers and folders it needs from the App behind the Call, and commands that may cut out
 * the subject first turn the model id into a path through model_for. The commands keep no state of
 * their own: what they share lives in the app's OutlineManager, so cancel_outline addresses the
 * same manager from which outline_images took its run. Failures travel back as Result values
 * through TRY.
 */
#include "outline/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "app/shell_commands.h"
#include "core/batch.h"
#include "models/installed.h"
#include "outline/contour.h"
#include "outline/export.h"
#include "outline/manager.h"
#include "outline/prepare.h"
#include "removebg/manager.h"

namespace velmora::outline::commands {
namespace {

// The cut-out model, resolved only when the automatic cut-out is asked for.
Result<std::optional<std::filesystem::path>> model_for(App& app, bool auto_cutout,
                                                       const std::optional<std::string>& model_id) {
  // Without the automatic cut-out the answer is a successful empty optional, so a missing model is
  // no error and the given id is not even looked at.
  if (!auto_cutout) return std::optional<std::filesystem::path>{};
  auto path = TRY(models::resolve_installed_model_path(app.dirs(), model_id.value_or(std::string(kDefaultModelId))));
  return std::optional<std::filesystem::path>{std::move(path)};
}

// Keeps each request beside its own model path, since requests in one batch may name different
// models.
struct ResolvedRequest {
  OutlineExportRequest request;
  std::optional<std::filesystem::path> model;
};

}  // namespace

Result<OutlinePrepareResponse> outline_prepare(Call& call, const PrepareArgs& args) {
  App& app = call.app();
  const auto model = TRY(model_for(app, args.request.auto_cutout, args.request.model_id));
  auto cache = app.dirs().cache_dir();
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  return prepare_outline_file(app.manager<OutlineManager>(), app.manager<removebg::RemoveBgManager>(), model,
                              *cache / kPreviewDirName, args.request);
}

Result<OutlineContourResponse> outline_contour_paths(Call& call, const ContourArgs& args) {
  return get_outline_contour_paths(call.app().manager<OutlineManager>(), args.request);
}

Result<std::vector<OutlineBatchItem>> outline_images(Call& call, const ImagesArgs& args) {
  // An empty list succeeds at once, without needing a model or claiming the run.
  if (args.requests.empty()) return std::vector<OutlineBatchItem>{};
  App& app = call.app();
  // Every model is resolved before a file is touched or the run slot taken.
  std::vector<ResolvedRequest> resolved;
  resolved.reserve(args.requests.size());
  // One model that can't be resolved fails the whole command here, before the batch starts, rather
  // than showing up as a single failed item.
  for (const auto& r : args.requests) resolved.push_back({r, TRY(model_for(app, r.config.auto_cutout, r.model_id))});
  auto& manager = app.manager<OutlineManager>();
  auto& removebg = app.manager<removebg::RemoveBgManager>();
  // Must stay a named local: `cancel` below refers to the flag obtained from it, and the batch
  // uses that flag until it returns.
  const auto guard = TRY(manager.begin_run());
  const CancelFlag& cancel = guard.flag();
  return run_phased_batch<OutlineProgress>(
      std::span<const ResolvedRequest>(resolved), cancel,
      [](const ResolvedRequest& r) -> const std::string& { return r.request.input; },
      [&](std::size_t, const ResolvedRequest& r) {
        // Captures by reference, so the managers and the flag have to outlive the batch; they do,
        // because its result is returned only when it has finished.
        return export_outline_file(manager, removebg, r.model, r.request, cancel);
      },
      std::function<void(const OutlineProgress&)>(
          [&app](const OutlineProgress& p) { app.emit(kProgressEvent, json::write(p)); }));
}

// Renders first and touches the clipboard only once the PNG bytes exist. It doesn't call
// begin_run, so it neither waits for nor blocks a running export through that slot.
Result<std::nullptr_t> outline_copy(Call& call, const CopyArgs& args) {
  App& app = call.app();
  const auto model = TRY(model_for(app, args.request.config.auto_cutout, args.request.model_id));
  auto cache = app.dirs().cache_dir();
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  const auto png = TRY(render_for_clipboard(app.manager<OutlineManager>(), app.manager<removebg::RemoveBgManager>(),
                                            model, args.request));
  TRY(shell::copy_picture(app, *cache / kPreviewDirName, "cannot create outline clipboard dir", clipboard_file_name,
                          png));
  return nullptr;
}

Result<bool> cancel_outline(Call& call, const NoArgs&) { return call.app().manager<OutlineManager>().cancel(); }

Result<std::nullptr_t> outline_clear_preview(Call& call, const ClearPreviewArgs& args) {
  // Keeps "no list" apart from "empty list": an absent `paths` stays nullopt and means every
  // preview, while an empty array is passed on as a list naming nothing.
  std::optional<std::vector<std::string>> inputs;
  if (args.paths) inputs.emplace(args.paths->begin(), args.paths->end());
  call.app().manager<OutlineManager>().clear_preview_files(inputs);
  return nullptr;
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(outline_prepare)
VELMORA_BIND_COMMAND(outline_contour_paths)
VELMORA_BIND_COMMAND(outline_images)
VELMORA_BIND_COMMAND(outline_copy)
VELMORA_BIND_COMMAND(cancel_outline)
VELMORA_BIND_COMMAND(outline_clear_preview)

}  // namespace velmora::outline::commands
