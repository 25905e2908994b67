/*
 * Connects the interface's calls to the white background tool. Each body takes the managers and
 * directories from the app, resolves what the work needs, and leaves the image processing to
 * prepare_white_bg_file or white_bg_batch. A batch owns the run slot while it works, and
 * cancel_white_bg reaches it through the same manager.
 */
#include "whitebg/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "models/installed.h"
#include "removebg/manager.h"
#include "whitebg/whitebg.h"

namespace velmora::whitebg::commands {
namespace {

std::string model_id_of(const std::optional<std::string>& id) { return id.value_or(std::string(kDefaultModelId)); }

}  // namespace

Result<WhiteBgPrepareResponse> white_bg_prepare(Call& call, const PrepareArgs& args) {
  App& app = call.app();
  const auto& request = args.request;
  // The model path starts empty and is filled just for a cutout, so a request without one works
  // with no model installed.
  ModelContext model{&app.manager<removebg::RemoveBgManager>(), std::nullopt, std::nullopt};
  if (request.auto_cutout)
    model.model = TRY(models::resolve_installed_model_path(app.dirs(), model_id_of(request.cutout_model_id)));
  model.coreml_cache = models::resolve_coreml_cache_dir(app.dirs());
  auto cache = app.dirs().cache_dir();
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  return prepare_white_bg_file(app.manager<WhiteBgManager>(), model, *cache / kPreviewFolder, request);
}

Result<std::vector<WhiteBgBatchItem>> white_bg_images(Call& call, const ImagesArgs& args) {
  // An empty list succeeds at once, without occupying the run slot.
  if (args.requests.empty()) return std::vector<WhiteBgBatchItem>{};
  App& app = call.app();
  // Every model is resolved before a file is touched or the run slot taken.
  std::vector<ResolvedRequest> resolved;
  resolved.reserve(args.requests.size());
  for (const auto& r : args.requests) {
    ResolvedRequest one{r, std::nullopt};
    if (r.auto_cutout)
      one.model = TRY(models::resolve_installed_model_path(app.dirs(), model_id_of(r.cutout_model_id)));
    resolved.push_back(std::move(one));
  }
  const auto coreml_cache = models::resolve_coreml_cache_dir(app.dirs());
  auto& manager = app.manager<WhiteBgManager>();
  // Keep the guard in scope until the batch returns: it stands for the taken slot and supplies the
  // cancel flag. If the slot cannot be taken, the command fails before any image is processed.
  const auto guard = TRY(manager.begin_run());
  return white_bg_batch(manager, app.manager<removebg::RemoveBgManager>(), resolved, coreml_cache, guard.flag(),
                        [&app](const WhiteBgProgress& p) { app.emit(kProgressEvent, json::write(p)); });
}

Result<bool> cancel_white_bg(Call& call, const NoArgs&) { return call.app().manager<WhiteBgManager>().cancel(); }

// Has no result to report; the null pointer stands for JSON null.
Result<std::nullptr_t> white_bg_clear_preview(Call& call, const NoArgs&) {
  call.app().manager<WhiteBgManager>().clear_preview_files();
  return nullptr;
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(white_bg_prepare)
VELMORA_BIND_COMMAND(white_bg_images)
VELMORA_BIND_COMMAND(cancel_white_bg)
VELMORA_BIND_COMMAND(white_bg_clear_preview)

}  // namespace velmora::whitebg::commands
