#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::resize::commands {

Result<OJson> resize_image(Call& call);
Result<OJson> resize_images(Call& call);
Result<OJson> cancel_resize(Call& call, const NoArgs& args);
Result<OJson> crop_alpha_snap_targets(Call& call);

}  // namespace velmora::resize::commands
