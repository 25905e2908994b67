#include "rotate/commands.h"

#include "core/cancel.h"
#include "app/app.h"

namespace velmora::rotate::commands {

Result<OJson> rotate_image(Call& call) { return unavailable(call); }

Result<OJson> rotate_images(Call& call) { return unavailable(call); }

Result<OJson> cancel_rotate(Call& call, const NoArgs&) {
  return OJson(call.app().manager<BatchCancelManager>().cancel(cancel_keys::rotate));
}

}  // namespace velmora::rotate::commands
