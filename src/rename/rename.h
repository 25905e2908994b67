#pragma once
// The work of the rename tool: scanning the files to rename, listing folders, and executing a
// plan in place or as copies. No step here ever replaces an existing file.

#include <map>
#include <string>
#include <vector>

#include "rename/manager.h"
#include "rename/request.h"

namespace velmora::rename {

std::vector<RenameFileInfo> scan_paths(const std::vector<std::string>& paths, bool recursive);
void collect_dir_images(const std::string& dir, bool recursive, std::vector<std::string>& out);
bool is_supported_image_ext(const std::string& path);
std::map<std::string, std::vector<std::string>> list_dir_entries(const std::vector<std::string>& dirs);

RenameExecuteResult execute_batch(RenameManager& manager, const RenameExecuteRequest& request);
RenameExecuteResult execute_inplace(RenameManager& manager, std::string batch_id, const RenameExecuteRequest& request);
RenameExecuteResult execute_copy(RenameManager& manager, std::string batch_id, const RenameExecuteRequest& request);

}  // namespace velmora::rename
