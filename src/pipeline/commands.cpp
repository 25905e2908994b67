#include "pipeline/commands.h"

#include "app/app.h"

namespace velmora::pipeline::commands {

Result<OJson> pipeline_run(Call& call) { return unavailable(call); }

Result<OJson> cancel_pipeline(Call& call) { return unavailable(call); }

}  // namespace velmora::pipeline::commands
