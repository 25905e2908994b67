#include "models/commands.h"

#include "app/app.h"

namespace velmora::models::commands {

Result<OJson> list_models(Call& call) { return unavailable(call); }

Result<OJson> models_dir(Call& call) { return unavailable(call); }

Result<OJson> open_models_dir(Call& call) { return unavailable(call); }

Result<OJson> download_model(Call& call) { return unavailable(call); }

Result<OJson> cancel_model_download(Call& call) { return unavailable(call); }

Result<OJson> delete_model(Call& call) { return unavailable(call); }

}  // namespace velmora::models::commands
