#include "stitch/commands.h"

#include "app/app.h"

namespace velmora::stitch::commands {

Result<OJson> stitch_images(Call& call) { return unavailable(call); }

Result<OJson> stitch_copy_clipboard(Call& call) { return unavailable(call); }

}  // namespace velmora::stitch::commands
