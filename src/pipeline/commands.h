#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::pipeline::commands {

Result<OJson> pipeline_run(Call& call);
Result<OJson> cancel_pipeline(Call& call);

}  // namespace velmora::pipeline::commands
