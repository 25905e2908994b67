/*
 * Defines the descriptions of the model commands; one whose body answers plain OJson gets no
 * answer type, only argument information.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "models/commands.h"

namespace velmora::models::commands {

VELMORA_DESCRIBE_COMMAND(list_models)
VELMORA_DESCRIBE_COMMAND(models_dir)
VELMORA_DESCRIBE_COMMAND(open_models_dir)
VELMORA_DESCRIBE_COMMAND(download_model)
VELMORA_DESCRIBE_COMMAND(cancel_model_download)
VELMORA_DESCRIBE_COMMAND(delete_model)

}  // namespace velmora::models::commands
