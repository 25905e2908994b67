#include "rename/commands.h"

#include "app/app.h"
#include "rename/rename.h"

namespace velmora::rename::commands {

Result<OJson> rename_scan_paths(Call& call) {
  auto paths = TRY(call.arg<std::vector<std::string>>("paths"));
  auto recursive = TRY(call.arg<bool>("recursive"));
  return json::write(scan_paths(paths, recursive));
}

Result<OJson> rename_list_dir_entries(Call& call) {
  auto dirs = TRY(call.arg<std::vector<std::string>>("dirs"));
  OJson answer = OJson::object();
  for (auto& [dir, names] : list_dir_entries(dirs)) answer[dir] = std::move(names);
  return answer;
}

Result<OJson> rename_execute(Call& call) {
  auto request = TRY(call.arg<RenameExecuteRequest>("request"));
  return json::write(execute_batch(call.app().manager<RenameManager>(), request));
}

Result<OJson> rename_undo(Call& call) { return json::write(TRY(call.app().manager<RenameManager>().undo_last())); }

}  // namespace velmora::rename::commands
