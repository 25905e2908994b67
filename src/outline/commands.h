/*
 * Declares the outline commands together with the argument structs they receive and the JSON
 * descriptions of those structs. A call's arguments are matched against the Record specialization
 * of the command's struct, and the filled struct is then handed to the command. A new argument
 * field therefore needs both a member and an entry in the matching Record.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <cstddef>
#include <optional>
#include <vector>

#include "app/call.h"
#include "core/json_null.h"
#include "outline/request.h"

namespace velmora::outline::commands {

// The wrapper mirrors the shape of the call's arguments: the request sits under a "request" key
// instead of being spread over the top level.
struct PrepareArgs {
  OutlinePrepareRequest request;
};
struct ContourArgs {
  OutlineContourRequest request;
};
struct ImagesArgs {
  std::vector<OutlineExportRequest> requests;
};
struct CopyArgs {
  OutlineCopyRequest request;
};
struct ClearPreviewArgs {
  std::optional<std::vector<PathString>> paths;  // none: every preview
};

// These names are also what VELMORA_BIND_COMMAND is given in the source file, so renaming a
// function means changing its binding as well.
Result<OutlinePrepareResponse> outline_prepare(Call& call, const PrepareArgs& args);
Result<OutlineContourResponse> outline_contour_paths(Call& call, const ContourArgs& args);
Result<std::vector<OutlineBatchItem>> outline_images(Call& call, const ImagesArgs& args);
// Has no value to report; success is a null, and only the error side carries information.
Result<std::nullptr_t> outline_copy(Call& call, const CopyArgs& args);
Result<bool> cancel_outline(Call& call, const NoArgs& args);
Result<std::nullptr_t> outline_clear_preview(Call& call, const ClearPreviewArgs& args);

}  // namespace velmora::outline::commands

namespace velmora::json {
// The string keys in the Record specializations are the names callers send, while the member
// pointers say where each value lands. Renaming a member is harmless to callers, but changing a
// key is not.
template <>
struct Record<outline::commands::PrepareArgs> {
  static constexpr std::string_view expecting = "struct PrepareArgs";
  static constexpr auto fields = std::tuple{req("request", &outline::commands::PrepareArgs::request)};
};
template <>
struct Record<outline::commands::ContourArgs> {
  static constexpr std::string_view expecting = "struct ContourArgs";
  static constexpr auto fields = std::tuple{req("request", &outline::commands::ContourArgs::request)};
};
template <>
struct Record<outline::commands::ImagesArgs> {
  static constexpr std::string_view expecting = "struct ImagesArgs";
  static constexpr auto fields = std::tuple{req("requests", &outline::commands::ImagesArgs::requests)};
};
template <>
struct Record<outline::commands::CopyArgs> {
  static constexpr std::string_view expecting = "struct CopyArgs";
  static constexpr auto fields = std::tuple{req("request", &outline::commands::CopyArgs::request)};
};
template <>
struct Record<outline::commands::ClearPreviewArgs> {
  static constexpr std::string_view expecting = "struct ClearPreviewArgs";
  // Declared with opt rather than req, so callers may leave `paths` out; that leaves the member
  // empty, which selects every preview.
  static constexpr auto fields = std::tuple{opt("paths", &outline::commands::ClearPreviewArgs::paths)};
};
}  // namespace velmora::json
