/*
 * Binds the model commands to the dispatcher. Each body takes the directories, managers and caches
 * it needs from the running app and hands them to the functions in `models`, so little is decided
 * here beyond looking up the catalog entry.
 */
#include "models/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "models/download.h"
#include "models/maintenance.h"
#include "models/model_caches.h"

namespace velmora::models::commands {

// The last field joins product name and version with a slash, as in "Name/1.2".
DownloadHost download_host(const App& app) {
  const AppContext& context = app.context();
  return {app.dirs(), app.events(), app.runtime(), context.product_name + "/" + context.version};
}

Result<std::vector<ModelStatus>> list_models(Call& call, const NoArgs&) {
  App& app = call.app();
  const auto manifest = TRY(load_manifest());
  const auto dir = TRY(resolve_models_dir(app.dirs()));
  const auto& manager = app.manager<ModelManager>();
  std::vector<ModelStatus> answer;
  answer.reserve(manifest.models.size());
  // One entry whose status cannot be read fails the whole list. Answers keep the catalog's order.
  for (const auto& spec : manifest.models)
    answer.push_back(TRY(status_for_spec(spec, dir, manager.is_downloading(spec.id))));
  return answer;
}

Result<std::string> models_dir(Call& call, const NoArgs&) {
  return path_text(TRY(resolve_models_dir(call.app().dirs())));
}

Result<std::string> open_models_dir(Call& call, const NoArgs&) { return models::open_models_dir(call.app().dirs()); }

Result<ModelStatus> download_model(Call& call, const ModelIdArgs& args) {
  const std::string& model_id = args.model_id;
  // An unknown id fails here, before a download is started.
  const auto spec = TRY(find_spec(model_id));
  App& app = call.app();
  // The qualifier picks the function in `models` over this command of the same name.
  return models::download_model(download_host(app), app.manager<ModelManager>(), spec);
}

Result<bool> cancel_model_download(Call& call, const ModelIdArgs& args) {
  // The id goes to the manager without a catalog lookup.
  return call.app().manager<ModelManager>().cancel(args.model_id);
}

Result<ModelStatus> delete_model(Call& call, const ModelIdArgs& args) {
  const std::string& model_id = args.model_id;
  App& app = call.app();
  // The cache registry goes along because a model being deleted may still have sessions cached.
  return models::delete_model(app.dirs(), app.manager<ModelManager>(), app.manager<ModelCacheRegistry>(), model_id);
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(list_models)
VELMORA_BIND_COMMAND(models_dir)
VELMORA_BIND_COMMAND(open_models_dir)
VELMORA_BIND_COMMAND(download_model)
VELMORA_BIND_COMMAND(cancel_model_download)
VELMORA_BIND_COMMAND(delete_model)

}  // namespace velmora::models::commands
