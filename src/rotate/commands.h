#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::rotate::commands {

Result<OJson> rotate_image(Call& call);
Result<OJson> rotate_images(Call& call);
Result<OJson> cancel_rotate(Call& call, const NoArgs& args);

}  // namespace velmora::rotate::commands
