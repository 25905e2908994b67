#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::models::commands {

Result<OJson> list_models(Call& call);
Result<OJson> models_dir(Call& call);
Result<OJson> open_models_dir(Call& call);
Result<OJson> download_model(Call& call);
Result<OJson> cancel_model_download(Call& call);
Result<OJson> delete_model(Call& call);

}  // namespace velmora::models::commands
