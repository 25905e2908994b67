#include "split/commands.h"

#include "core/cancel.h"
#include "app/app.h"

namespace velmora::split::commands {

Result<OJson> split_image(Call& call) { return unavailable(call); }

Result<OJson> split_images(Call& call) { return unavailable(call); }

Result<OJson> cancel_split(Call& call, const NoArgs&) {
  return OJson(call.app().manager<BatchCancelManager>().cancel(cancel_keys::split));
}

}  // namespace velmora::split::commands
