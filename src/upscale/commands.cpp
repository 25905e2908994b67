#include "upscale/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "models/installed.h"
#include "upscale/manager.h"
#include "upscale/upscale.h"

namespace velmora::upscale::commands {

Result<std::vector<UpscaleBatchItem>> upscale_images(Call& call, const UpscaleImagesArgs& args) {
  App& app = call.app();
  // Every model is resolved before a file is touched or the run slot taken.
  std::vector<std::filesystem::path> models;
  models.reserve(args.requests.size());
  for (const auto& r : args.requests)
    models.push_back(
        TRY(models::resolve_installed_model_path(app.dirs(), r.model_id.value_or(std::string(kDefaultModelId)))));
  const auto cache_dir = models::resolve_coreml_cache_dir(app.dirs());
  auto& manager = app.manager<UpscaleManager>();
  const auto guard = TRY(manager.begin_run());
  return run_upscale_batch(args.requests, models, cache_dir, manager, guard.flag(),
                           [&app](const UpscaleProgress& p) { app.emit(kProgressEvent, json::write(p)); });
}

Result<bool> cancel_upscale(Call& call, const NoArgs&) { return call.app().manager<UpscaleManager>().cancel(); }

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(upscale_images)
VELMORA_BIND_COMMAND(cancel_upscale)

}  // namespace velmora::upscale::commands
