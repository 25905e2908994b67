#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::stitch::commands {

Result<OJson> stitch_images(Call& call);
Result<OJson> stitch_copy_clipboard(Call& call);

}  // namespace velmora::stitch::commands
