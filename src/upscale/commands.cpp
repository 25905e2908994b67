#include "upscale/commands.h"

#include "app/app.h"

namespace velmora::upscale::commands {

Result<OJson> upscale_images(Call& call) { return unavailable(call); }

Result<OJson> cancel_upscale(Call& call) { return unavailable(call); }

}  // namespace velmora::upscale::commands
