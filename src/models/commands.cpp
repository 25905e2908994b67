#include "models/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "models/download.h"
#include "models/maintenance.h"
#include "models/model_caches.h"

namespace velmora::models::commands {

DownloadHost download_host(const App& app) {
  const AppContext& context = app.context();
  return {app.dirs(), app.events(), app.runtime(), context.product_name + "/" + context.version};
}

Result<OJson> list_models(Call& call, const NoArgs&) {
  App& app = call.app();
  const auto manifest = TRY(load_manifest());
  const auto dir = TRY(resolve_models_dir(app.dirs()));
  const auto& manager = app.manager<ModelManager>();
  OJson answer = OJson::array();
  for (const auto& spec : manifest.models)
    answer.push_back(json::write(TRY(status_for_spec(spec, dir, manager.is_downloading(spec.id)))));
  return answer;
}

Result<OJson> models_dir(Call& call, const NoArgs&) {
  return OJson(path_text(TRY(resolve_models_dir(call.app().dirs()))));
}

Result<OJson> open_models_dir(Call& call, const NoArgs&) {
  return OJson(TRY(models::open_models_dir(call.app().dirs())));
}

Result<OJson> download_model(Call& call, const ModelIdArgs& args) {
  const std::string& model_id = args.model_id;
  const auto spec = TRY(find_spec(model_id));
  App& app = call.app();
  return json::write(TRY(models::download_model(download_host(app), app.manager<ModelManager>(), spec)));
}

Result<OJson> cancel_model_download(Call& call, const ModelIdArgs& args) {
  const std::string& model_id = args.model_id;
  return OJson(TRY(call.app().manager<ModelManager>().cancel(model_id)));
}

Result<OJson> delete_model(Call& call, const ModelIdArgs& args) {
  const std::string& model_id = args.model_id;
  App& app = call.app();
  return json::write(
      TRY(models::delete_model(app.dirs(), app.manager<ModelManager>(), app.manager<ModelCacheRegistry>(), model_id)));
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(list_models)
VELMORA_BIND_COMMAND(models_dir)
VELMORA_BIND_COMMAND(open_models_dir)
VELMORA_BIND_COMMAND(download_model)
VELMORA_BIND_COMMAND(cancel_model_download)
VELMORA_BIND_COMMAND(delete_model)

}  // namespace velmora::models::commands
