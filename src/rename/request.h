#pragma once
// Records of the rename tool: the scanned file, the execute request and its result, the undo
// result, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"

namespace velmora::rename {

enum class RenameOutputMode { Inplace, Copy };
enum class ConflictPolicy { Abort, AutoSuffix, Skip };

struct RenameFileInfo {
  std::string path;
  std::string name;
  std::string directory;
  std::string parentFolder;
  std::uint64_t sizeBytes = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint64_t> createdMs;
  std::optional<std::uint64_t> modifiedMs;
  std::optional<std::string> takenDate;
  std::optional<std::string> cameraModel;
};

struct RenameEntry {
  std::string source;
  std::string target;
};

struct RenameExecuteRequest {
  RenameOutputMode mode = RenameOutputMode::Inplace;
  std::vector<RenameEntry> entries;
  ConflictPolicy conflictPolicy = ConflictPolicy::Abort;
};

struct RenameAppliedPair {
  std::string source;
  std::string target;
  bool operator==(const RenameAppliedPair&) const = default;
};

struct RenameSkippedItem {
  std::string source;
  std::string target;
  std::string reason;  // "unchanged" or "conflict"
};

struct RenameFailedItem {
  std::string source;
  std::string target;
  std::string error;
};

struct RenameExecuteResult {
  std::string batchId;
  RenameOutputMode mode = RenameOutputMode::Inplace;
  std::vector<RenameAppliedPair> applied;
  std::vector<RenameSkippedItem> skipped;
  std::vector<RenameFailedItem> failed;
  std::size_t undoCount = 0;
};

struct RenameUndoResult {
  std::string batchId;
  RenameOutputMode mode = RenameOutputMode::Inplace;
  std::vector<RenameAppliedPair> restored;  // source: the batch's path; target: the path restored
  std::vector<RenameFailedItem> failed;
  std::size_t remainingUndoCount = 0;
};

OJson to_json(const RenameFileInfo& info);
OJson to_json(const RenameExecuteResult& result);
OJson to_json(const RenameUndoResult& result);

}  // namespace velmora::rename

namespace velmora::json {
template <>
struct EnumNames<rename::RenameOutputMode> {
  static constexpr std::array<std::string_view, 2> names = {"inplace", "copy"};
};
template <>
struct EnumNames<rename::ConflictPolicy> {
  static constexpr std::array<std::string_view, 3> names = {"abort", "autoSuffix", "skip"};
};
template <>
struct Record<rename::RenameEntry> {
  using R = rename::RenameEntry;
  static constexpr std::string_view expecting = "struct RenameEntry";
  static constexpr auto fields = std::tuple{req("source", &R::source), req("target", &R::target)};
};
template <>
struct Record<rename::RenameExecuteRequest> {
  using R = rename::RenameExecuteRequest;
  static constexpr std::string_view expecting = "struct RenameExecuteRequest";
  static constexpr auto fields = std::tuple{req("mode", &R::mode), req("entries", &R::entries),
                                            req("conflictPolicy", &R::conflictPolicy)};
};
}  // namespace velmora::json
