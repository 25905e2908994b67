#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::convert::commands {

Result<OJson> list_convertible_images(Call& call);
Result<OJson> convert_image(Call& call);
Result<OJson> convert_images(Call& call);
Result<OJson> cancel_convert(Call& call, const NoArgs& args);

}  // namespace velmora::convert::commands
