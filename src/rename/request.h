/*
 * Holds the data that passes through a rename: entries come in with a mode and a conflict policy,
 * and each result sorts its items into separate lists by what became of them. The structs are
 * plain values without behaviour. The second half ties them to JSON through specialisations of the
 * json templates, which pair each key with a member pointer. Keys are camel case and members snake
 * case, so every key is spelled out, and a new member needs its own entry there.
 */
#pragma once
// Records of the rename tool: the scanned file, the execute request and its result, the undo
// result, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "core/json_write.h"
#include "core/listed_name.h"

namespace velmora::rename {

// The order matters here and in ConflictPolicy: the name tables below match enumerators by
// position alone.
enum class RenameOutputMode { Inplace, Copy };
enum class ConflictPolicy { Abort, AutoSuffix, Skip };

// The text fields are made valid UTF-8 by the scan, so for a name in other bytes they differ from
// what is on disk.
struct RenameFileInfo {
  std::string path;
  std::string name;
  std::string directory;
  std::string parent_folder;
  std::uint64_t size_bytes = 0;
  // Width and height stay 0 when the headers cannot be read, and also when `name_error` is set.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Milliseconds since 1970; empty when the file system does not report the time or it lies before
  // 1970.
  std::optional<std::uint64_t> created_ms;
  std::optional<std::uint64_t> modified_ms;
  std::optional<std::string> taken_date;
  std::optional<std::string> camera_model;
  // When set, the scan stops before opening the file, so the pixel size and both EXIF fields keep
  // their defaults.
  std::optional<ListedNameError> name_error;
};

struct RenameEntry {
  std::string source;
  std::string target;
};

// The defaults are the cautious pair for a request built in code; from JSON, all three keys are
// listed with `req`.
struct RenameExecuteRequest {
  RenameOutputMode mode = RenameOutputMode::Inplace;
  std::vector<RenameEntry> entries;
  ConflictPolicy conflict_policy = ConflictPolicy::Abort;
};

// Equality compares the exact text of both paths, not their keys: "a.PNG" and "a.png" are
// different here.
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
  std::string batch_id;
  RenameOutputMode mode = RenameOutputMode::Inplace;
  std::vector<RenameAppliedPair> applied;
  std::vector<RenameSkippedItem> skipped;
  std::vector<RenameFailedItem> failed;
  std::size_t undo_count = 0;
};

// The pairs run the other way from those of the execute result: after a.png became b.png, undoing
// it gives source b.png and target a.png.
struct RenameUndoResult {
  std::string batch_id;
  RenameOutputMode mode = RenameOutputMode::Inplace;
  std::vector<RenameAppliedPair> restored;  // source: the batch's path; target: the path restored
  std::vector<RenameFailedItem> failed;
  std::size_t remaining_undo_count = 0;
};

}  // namespace velmora::rename

namespace velmora::json {
template <>
struct EnumNames<rename::RenameOutputMode> {
  // Inplace is 0 and Copy is 1, so "inplace" must come first.
  static constexpr std::array<std::string_view, 2> names = {"inplace", "copy"};
};
template <>
struct EnumNames<rename::ConflictPolicy> {
  // Same order as the enumerators: Abort, AutoSuffix, Skip. Swapping two names would silently swap
  // two policies.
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
  static constexpr auto fields =
      std::tuple{req("mode", &R::mode), req("entries", &R::entries), req("conflictPolicy", &R::conflict_policy)};
};
template <>
struct Record<rename::RenameFileInfo> {
  using F = rename::RenameFileInfo;
  // `name_error` goes through `flat` and so has no key of its own, unlike the other members. The
  // remaining keys are also spelled out in to_json in request.cpp; a key renamed in one place must
  // be renamed in the other.
  static constexpr auto fields = std::tuple{field("path", &F::path),
                                            field("name", &F::name),
                                            field("directory", &F::directory),
                                            field("parentFolder", &F::parent_folder),
                                            field("sizeBytes", &F::size_bytes),
                                            field("width", &F::width),
                                            field("height", &F::height),
                                            field("createdMs", &F::created_ms),
                                            field("modifiedMs", &F::modified_ms),
                                            field("takenDate", &F::taken_date),
                                            field("cameraModel", &F::camera_model),
                                            flat(&F::name_error)};
};
template <>
struct Record<rename::RenameAppliedPair> {
  using P = rename::RenameAppliedPair;
  static constexpr auto fields = std::tuple{field("source", &P::source), field("target", &P::target)};
};
template <>
struct Record<rename::RenameSkippedItem> {
  using S = rename::RenameSkippedItem;
  // The third key is "reason" here and "error" for a failed item, so the two lists cannot share
  // one record.
  static constexpr auto fields =
      std::tuple{field("source", &S::source), field("target", &S::target), field("reason", &S::reason)};
};
template <>
struct Record<rename::RenameFailedItem> {
  using F = rename::RenameFailedItem;
  static constexpr auto fields =
      std::tuple{field("source", &F::source), field("target", &F::target), field("error", &F::error)};
};
template <>
struct Record<rename::RenameExecuteResult> {
  using R = rename::RenameExecuteResult;
  // The same six keys as in to_json for this result; keep the two in step.
  static constexpr auto fields =
      std::tuple{field("batchId", &R::batch_id), field("mode", &R::mode),     field("applied", &R::applied),
                 field("skipped", &R::skipped),  field("failed", &R::failed), field("undoCount", &R::undo_count)};
};
template <>
struct Record<rename::RenameUndoResult> {
  using R = rename::RenameUndoResult;
  // The count is "remainingUndoCount" here but "undoCount" in the execute result, so code handling
  // both must not expect one key.
  static constexpr auto fields =
      std::tuple{field("batchId", &R::batch_id), field("mode", &R::mode), field("restored", &R::restored),
                 field("failed", &R::failed), field("remainingUndoCount", &R::remaining_undo_count)};
};
}  // namespace velmora::json
