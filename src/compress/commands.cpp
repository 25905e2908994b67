#include "compress/commands.h"

#include "core/cancel.h"
#include "app/app.h"

namespace velmora::compress::commands {

Result<OJson> list_images(Call& call) { return unavailable(call); }

Result<OJson> compress_image(Call& call) { return unavailable(call); }

Result<OJson> compress_images(Call& call) { return unavailable(call); }

Result<OJson> cancel_compress(Call& call) {
  return OJson(call.app().manager<BatchCancelManager>().cancel(cancel_keys::compress));
}

}  // namespace velmora::compress::commands
