#include "eraser/commands.h"

#include "app/app.h"

namespace velmora::eraser::commands {

Result<OJson> eraser_load_image(Call& call) { return unavailable(call); }

Result<OJson> eraser_apply(Call& call) { return unavailable(call); }

Result<OJson> eraser_undo(Call& call) { return unavailable(call); }

Result<OJson> eraser_redo(Call& call) { return unavailable(call); }

Result<OJson> eraser_reset(Call& call) { return unavailable(call); }

Result<OJson> eraser_export(Call& call) { return unavailable(call); }

Result<OJson> eraser_copy(Call& call) { return unavailable(call); }

Result<OJson> eraser_close_session(Call& call) { return unavailable(call); }

}  // namespace velmora::eraser::commands
