#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::whitebg::commands {

Result<OJson> white_bg_prepare(Call& call);
Result<OJson> white_bg_images(Call& call);
Result<OJson> cancel_white_bg(Call& call);
Result<OJson> white_bg_clear_preview(Call& call);

}  // namespace velmora::whitebg::commands
