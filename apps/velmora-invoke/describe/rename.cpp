/*
 * Defines the descriptions of the rename commands, from scanning paths to undoing, using their
 * bodies' argument records.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "rename/commands.h"

namespace velmora::rename::commands {

VELMORA_DESCRIBE_COMMAND(rename_scan_paths)
VELMORA_DESCRIBE_COMMAND(rename_list_dir_entries)
VELMORA_DESCRIBE_COMMAND(rename_execute)
VELMORA_DESCRIBE_COMMAND(rename_undo)

}  // namespace velmora::rename::commands
