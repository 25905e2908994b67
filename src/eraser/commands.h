/*
 * Declares the eraser commands with their argument types, and describes to the JSON layer how each
 * argument type is read. Every argument struct has a matching Record specialisation that ties a
 * JSON key to a member pointer, so a new member needs an entry there as well.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <cstddef>
#include <optional>
#include <string>

#include "app/call.h"
#include "core/json_null.h"
#include "eraser/request.h"

namespace velmora::eraser::commands {

struct LoadArgs {
  PathString path;
};
struct ApplyArgs {
  EraserApplyRequest request;
};
// Shared by undo, redo, reset and copy, so a field added here reaches all of these commands.
struct SessionArgs {
  std::string session_id;
};
struct ExportArgs {
  EraserExportRequest request;
};
// Without an id, eraser_close_session hands the manager nullopt instead of naming a session.
struct CloseArgs {
  std::optional<std::string> session_id;
};

Result<EraserLoadResult> eraser_load_image(Call& call, const LoadArgs& args);
Result<EraserApplyResult> eraser_apply(Call& call, const ApplyArgs& args);
Result<EraserApplyResult> eraser_undo(Call& call, const SessionArgs& args);
Result<EraserApplyResult> eraser_redo(Call& call, const SessionArgs& args);
Result<EraserApplyResult> eraser_reset(Call& call, const SessionArgs& args);
Result<EraserExportResult> eraser_export(Call& call, const ExportArgs& args);
Result<std::nullptr_t> eraser_copy(Call& call, const SessionArgs& args);
Result<std::nullptr_t> eraser_close_session(Call& call, const CloseArgs& args);

}  // namespace velmora::eraser::commands

namespace velmora::json {
// These specialisations live in velmora::json because a template must be specialised in a
// namespace that encloses it.
template <>
struct Record<eraser::commands::LoadArgs> {
  static constexpr std::string_view expecting = "struct EraserLoadArgs";
  static constexpr auto fields = std::tuple{req("path", &eraser::commands::LoadArgs::path)};
};
template <>
struct Record<eraser::commands::ApplyArgs> {
  static constexpr std::string_view expecting = "struct EraserApplyArgs";
  static constexpr auto fields = std::tuple{req("request", &eraser::commands::ApplyArgs::request)};
};
template <>
struct Record<eraser::commands::SessionArgs> {
  static constexpr std::string_view expecting = "struct EraserSessionArgs";
  // The key is camel case while the member is not; callers depend on the key, so renaming the
  // member must leave it unchanged.
  static constexpr auto fields = std::tuple{req("sessionId", &eraser::commands::SessionArgs::session_id)};
};
template <>
struct Record<eraser::commands::ExportArgs> {
  static constexpr std::string_view expecting = "struct EraserExportArgs";
  static constexpr auto fields = std::tuple{req("request", &eraser::commands::ExportArgs::request)};
};
template <>
struct Record<eraser::commands::CloseArgs> {
  static constexpr std::string_view expecting = "struct EraserCloseArgs";
  // `opt` goes with the std::optional member, where the other records use `req`.
  static constexpr auto fields = std::tuple{opt("sessionId", &eraser::commands::CloseArgs::session_id)};
};
}  // namespace velmora::json
