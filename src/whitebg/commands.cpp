#include "whitebg/commands.h"

#include "app/app.h"

namespace velmora::whitebg::commands {

Result<OJson> white_bg_prepare(Call& call) { return unavailable(call); }

Result<OJson> white_bg_images(Call& call) { return unavailable(call); }

Result<OJson> cancel_white_bg(Call& call) { return unavailable(call); }

Result<OJson> white_bg_clear_preview(Call& call) { return unavailable(call); }

}  // namespace velmora::whitebg::commands
