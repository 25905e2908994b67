/*
 * Defines the descriptions of the commands that run and cancel a pipeline.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "pipeline/commands.h"

namespace velmora::pipeline::commands {

VELMORA_DESCRIBE_COMMAND(pipeline_run)
VELMORA_DESCRIBE_COMMAND(cancel_pipeline)

}  // namespace velmora::pipeline::commands
