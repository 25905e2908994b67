#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::cutout::commands {

Result<OJson> cutout_load_image(Call& call);
Result<OJson> cutout_hover_preview(Call& call);
Result<OJson> cutout_predict_mask(Call& call);
Result<OJson> cutout_refine_matte(Call& call);
Result<OJson> cutout_export(Call& call);
Result<OJson> cutout_copy(Call& call);
Result<OJson> cutout_close_session(Call& call);

}  // namespace velmora::cutout::commands
