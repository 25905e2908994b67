#include "removebg/commands.h"

#include "app/app.h"

namespace velmora::removebg::commands {

Result<OJson> remove_bg_images(Call& call) { return unavailable(call); }

Result<OJson> cancel_remove_bg(Call& call) { return unavailable(call); }

}  // namespace velmora::removebg::commands
