#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::removebg::commands {

Result<OJson> remove_bg_images(Call& call);
Result<OJson> cancel_remove_bg(Call& call);

}  // namespace velmora::removebg::commands
