/*
 * Gives each cutout command an argument struct, a handler, and a Record that ties JSON keys to the
 * struct's members. Arguments are described by the Record, held in the struct, and handed to the
 * handler together with the Call. A new argument therefore needs both a member and an entry in the
 * fields tuple.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table: each resolves the models and
// folders its operation needs, then runs the operation on the cutout manager.

#include <cstddef>
#include <optional>
#include <string>

#include "app/call.h"
#include "core/json_null.h"
#include "cutout/request.h"

namespace velmora::cutout::commands {

struct LoadArgs {
  PathString path;
};
struct HoverArgs {
  CutoutHoverRequest request;
};
struct PredictArgs {
  CutoutPredictRequest request;
};
struct RefineArgs {
  CutoutRefineRequest request;
};
// Shared by cutout_export and cutout_copy, so a change to it alters the input of both commands.
struct ExportArgs {
  CutoutExportRequest request;
};
// The id may be absent; the handler passes the empty optional on instead of rejecting it.
struct CloseArgs {
  std::optional<std::string> session_id;
};

Result<CutoutLoadResult> cutout_load_image(Call& call, const LoadArgs& args);
Result<CutoutMaskResult> cutout_hover_preview(Call& call, const HoverArgs& args);
Result<CutoutMaskResult> cutout_predict_mask(Call& call, const PredictArgs& args);
Result<CutoutRefineResult> cutout_refine_matte(Call& call, const RefineArgs& args);
Result<CutoutExportResult> cutout_export(Call& call, const ExportArgs& args);
// Success carries only null, since the picture leaves through the clipboard and not through the
// result.
Result<std::nullptr_t> cutout_copy(Call& call, const ExportArgs& args);
Result<std::nullptr_t> cutout_close_session(Call& call, const CloseArgs& args);

}  // namespace velmora::cutout::commands

namespace velmora::json {
template <>
struct Record<cutout::commands::LoadArgs> {
  // The text has a Cutout prefix that the C++ type lacks, so renaming the struct does not change
  // it.
  static constexpr std::string_view expecting = "struct CutoutLoadArgs";
  static constexpr auto fields = std::tuple{req("path", &cutout::commands::LoadArgs::path)};
};
template <>
struct Record<cutout::commands::HoverArgs> {
  static constexpr std::string_view expecting = "struct CutoutHoverArgs";
  static constexpr auto fields = std::tuple{req("request", &cutout::commands::HoverArgs::request)};
};
template <>
struct Record<cutout::commands::PredictArgs> {
  static constexpr std::string_view expecting = "struct CutoutPredictArgs";
  static constexpr auto fields = std::tuple{req("request", &cutout::commands::PredictArgs::request)};
};
template <>
struct Record<cutout::commands::RefineArgs> {
  static constexpr std::string_view expecting = "struct CutoutRefineArgs";
  static constexpr auto fields = std::tuple{req("request", &cutout::commands::RefineArgs::request)};
};
template <>
struct Record<cutout::commands::ExportArgs> {
  static constexpr std::string_view expecting = "struct CutoutExportArgs";
  static constexpr auto fields = std::tuple{req("request", &cutout::commands::ExportArgs::request)};
};
template <>
struct Record<cutout::commands::CloseArgs> {
  static constexpr std::string_view expecting = "struct CutoutCloseArgs";
  // The JSON key is camelCase while the member is not; opt matches the std::optional member, where
  // the other records use req.
  static constexpr auto fields = std::tuple{opt("sessionId", &cutout::commands::CloseArgs::session_id)};
};
}  // namespace velmora::json
