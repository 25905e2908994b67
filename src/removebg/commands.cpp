#include "removebg/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "models/installed.h"
#include "removebg/manager.h"
#include "removebg/removebg.h"

namespace velmora::removebg::commands {

Result<std::vector<RemoveBgBatchItem>> remove_bg_images(Call& call, const RemoveBgImagesArgs& args) {
  if (args.requests.empty()) return std::vector<RemoveBgBatchItem>{};
  App& app = call.app();
  // Every model is resolved before a file is touched or the run slot taken.
  std::vector<ResolvedRequest> resolved;
  resolved.reserve(args.requests.size());
  for (const auto& r : args.requests) {
    auto model =
        TRY(models::resolve_installed_model_path(app.dirs(), r.model_id.value_or(std::string(kDefaultModelId))));
    resolved.push_back({r, std::move(model)});
  }
  auto& manager = app.manager<RemoveBgManager>();
  const auto guard = TRY(manager.begin_run());
  return remove_bg_batch(manager, resolved, guard.flag(),
                         [&app](const RemoveBgProgress& p) { app.emit(kProgressEvent, json::write(p)); });
}

Result<bool> cancel_remove_bg(Call& call, const NoArgs&) { return call.app().manager<RemoveBgManager>().cancel(); }

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(remove_bg_images)
VELMORA_BIND_COMMAND(cancel_remove_bg)

}  // namespace velmora::removebg::commands
