#include "resize/commands.h"

#include "core/cancel.h"
#include "app/app.h"

namespace velmora::resize::commands {

Result<OJson> resize_image(Call& call) { return unavailable(call); }

Result<OJson> resize_images(Call& call) { return unavailable(call); }

Result<OJson> cancel_resize(Call& call, const NoArgs&) {
  return OJson(call.app().manager<BatchCancelManager>().cancel(cancel_keys::resize));
}

Result<OJson> crop_alpha_snap_targets(Call& call) { return unavailable(call); }

}  // namespace velmora::resize::commands
