#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::commands {

Result<OJson> probe_images(Call& call);
Result<OJson> get_thumbnail(Call& call);

}  // namespace velmora::commands
