#include "rename/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "rename/journal.h"
#include "rename/rename.h"

namespace velmora::rename::commands {

// Each command first puts back what a batch of a process that died left under staging names.
Result<std::vector<RenameFileInfo>> rename_scan_paths(Call&, const ScanPathsArgs& args) {
  recover_staged_files();
  return scan_paths({args.paths.begin(), args.paths.end()}, args.recursive);
}

Result<std::map<std::string, std::vector<std::string>>> rename_list_dir_entries(Call&, const ListDirEntriesArgs& args) {
  recover_staged_files();
  return list_dir_entries({args.dirs.begin(), args.dirs.end()});
}

Result<RenameExecuteResult> rename_execute(Call& call, const ExecuteArgs& args) {
  recover_staged_files();
  return execute_batch(call.app().manager<RenameManager>(), args.request);
}

Result<RenameUndoResult> rename_undo(Call& call, const NoArgs&) {
  recover_staged_files();
  return call.app().manager<RenameManager>().undo_last();
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(rename_scan_paths)
VELMORA_BIND_COMMAND(rename_list_dir_entries)
VELMORA_BIND_COMMAND(rename_execute)
VELMORA_BIND_COMMAND(rename_undo)

}  // namespace velmora::rename::commands
