#include "outline/commands.h"

#include "app/app.h"

namespace velmora::outline::commands {

Result<OJson> outline_prepare(Call& call) { return unavailable(call); }

Result<OJson> outline_contour_paths(Call& call) { return unavailable(call); }

Result<OJson> outline_images(Call& call) { return unavailable(call); }

Result<OJson> outline_copy(Call& call) { return unavailable(call); }

Result<OJson> cancel_outline(Call& call) { return unavailable(call); }

Result<OJson> outline_clear_preview(Call& call) { return unavailable(call); }

}  // namespace velmora::outline::commands
