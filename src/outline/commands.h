#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::outline::commands {

Result<OJson> outline_prepare(Call& call);
Result<OJson> outline_contour_paths(Call& call);
Result<OJson> outline_images(Call& call);
Result<OJson> outline_copy(Call& call);
Result<OJson> cancel_outline(Call& call);
Result<OJson> outline_clear_preview(Call& call);

}  // namespace velmora::outline::commands
