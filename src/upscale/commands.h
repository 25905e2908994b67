#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::upscale::commands {

Result<OJson> upscale_images(Call& call);
Result<OJson> cancel_upscale(Call& call);

}  // namespace velmora::upscale::commands
