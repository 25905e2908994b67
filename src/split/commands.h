#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::split::commands {

Result<OJson> split_image(Call& call);
Result<OJson> split_images(Call& call);
Result<OJson> cancel_split(Call& call, const NoArgs& args);

}  // namespace velmora::split::commands
