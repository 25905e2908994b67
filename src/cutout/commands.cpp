#include "cutout/commands.h"

#include "app/app.h"

namespace velmora::cutout::commands {

Result<OJson> cutout_load_image(Call& call) { return unavailable(call); }

Result<OJson> cutout_hover_preview(Call& call) { return unavailable(call); }

Result<OJson> cutout_predict_mask(Call& call) { return unavailable(call); }

Result<OJson> cutout_refine_matte(Call& call) { return unavailable(call); }

Result<OJson> cutout_export(Call& call) { return unavailable(call); }

Result<OJson> cutout_copy(Call& call) { return unavailable(call); }

Result<OJson> cutout_close_session(Call& call) { return unavailable(call); }

}  // namespace velmora::cutout::commands
