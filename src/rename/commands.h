/*
 * Gives each rename command a typed signature: the dispatcher's JSON arguments fill an argument
 * struct, and the command body receives it together with the Call. The Record specialisations at
 * the end hold the key for each struct member, so a struct and its Record have to change together.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <map>
#include <string>
#include <vector>

#include "app/call.h"
#include "rename/request.h"

namespace velmora::rename::commands {

struct ScanPathsArgs {
  std::vector<PathString> paths;
  bool recursive = false;
};
struct ListDirEntriesArgs {
  std::vector<PathString> dirs;
};
// The entries' paths stay plain text: a NUL in one is that entry's own failure, not the request's.
struct ExecuteArgs {
  RenameExecuteRequest request;
};

Result<std::vector<RenameFileInfo>> rename_scan_paths(Call& call, const ScanPathsArgs& args);
Result<std::map<std::string, std::vector<std::string>>> rename_list_dir_entries(Call& call,
                                                                                const ListDirEntriesArgs& args);
Result<RenameExecuteResult> rename_execute(Call& call, const ExecuteArgs& args);
// Needs no arguments because it acts on the manager's latest batch.
Result<RenameUndoResult> rename_undo(Call& call, const NoArgs& args);

}  // namespace velmora::rename::commands

namespace velmora::json {
template <>
struct Record<rename::commands::ScanPathsArgs> {
  using A = rename::commands::ScanPathsArgs;
  static constexpr std::string_view expecting = "struct ScanPathsArgs";
  // recursive is a required key although the struct gives it a default.
  static constexpr auto fields = std::tuple{req("paths", &A::paths), req("recursive", &A::recursive)};
};
template <>
struct Record<rename::commands::ListDirEntriesArgs> {
  static constexpr std::string_view expecting = "struct ListDirEntriesArgs";
  static constexpr auto fields = std::tuple{req("dirs", &rename::commands::ListDirEntriesArgs::dirs)};
};
template <>
struct Record<rename::commands::ExecuteArgs> {
  static constexpr std::string_view expecting = "struct ExecuteArgs";
  // The rename request sits one level down, under "request", rather than at the top of the
  // arguments.
  static constexpr auto fields = std::tuple{req("request", &rename::commands::ExecuteArgs::request)};
};
}  // namespace velmora::json
