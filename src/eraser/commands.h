#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::eraser::commands {

Result<OJson> eraser_load_image(Call& call);
Result<OJson> eraser_apply(Call& call);
Result<OJson> eraser_undo(Call& call);
Result<OJson> eraser_redo(Call& call);
Result<OJson> eraser_reset(Call& call);
Result<OJson> eraser_export(Call& call);
Result<OJson> eraser_copy(Call& call);
Result<OJson> eraser_close_session(Call& call);

}  // namespace velmora::eraser::commands
