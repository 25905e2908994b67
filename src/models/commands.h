#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <string>
#include <vector>

#include "app/call.h"
#include "models/download.h"

namespace velmora::models::commands {

struct ModelIdArgs {
  std::string model_id;
};

// The application's side of a transfer.
DownloadHost download_host(const App& app);

Result<std::vector<ModelStatus>> list_models(Call& call, const NoArgs& args);
Result<std::string> models_dir(Call& call, const NoArgs& args);
Result<std::string> open_models_dir(Call& call, const NoArgs& args);
Result<ModelStatus> download_model(Call& call, const ModelIdArgs& args);
Result<bool> cancel_model_download(Call& call, const ModelIdArgs& args);
Result<ModelStatus> delete_model(Call& call, const ModelIdArgs& args);

}  // namespace velmora::models::commands

namespace velmora::json {
template <>
struct Record<models::commands::ModelIdArgs> {
  static constexpr std::string_view expecting = "struct ModelIdArgs";
  static constexpr auto fields = std::tuple{req("modelId", &models::commands::ModelIdArgs::model_id)};
};
}  // namespace velmora::json
