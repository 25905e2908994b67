#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::gif::commands {

Result<OJson> gif_probe(Call& call);
Result<OJson> gif_preview(Call& call);
Result<OJson> gif_export(Call& call);
Result<OJson> gif_split_frames(Call& call);
Result<OJson> cancel_gif(Call& call);
Result<OJson> gif_clear_preview(Call& call);

}  // namespace velmora::gif::commands
