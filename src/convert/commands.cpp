#include "convert/commands.h"

#include "core/cancel.h"
#include "app/app.h"

namespace velmora::convert::commands {

Result<OJson> list_convertible_images(Call& call) { return unavailable(call); }

Result<OJson> convert_image(Call& call) { return unavailable(call); }

Result<OJson> convert_images(Call& call) { return unavailable(call); }

Result<OJson> cancel_convert(Call& call, const NoArgs&) {
  return OJson(call.app().manager<BatchCancelManager>().cancel(cancel_keys::convert));
}

}  // namespace velmora::convert::commands
