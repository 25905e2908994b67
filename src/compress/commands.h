#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::compress::commands {

Result<OJson> list_images(Call& call);
Result<OJson> compress_image(Call& call);
Result<OJson> compress_images(Call& call);
Result<OJson> cancel_compress(Call& call);

}  // namespace velmora::compress::commands
