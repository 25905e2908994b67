/*
 * Declares the vectorize commands and maps their JSON arguments onto structs. Each argument struct
 * wraps one `request`, and its Record specialisation ties the JSON key to that member, so the two
 * have to change together.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <cstddef>
#include <optional>

#include "app/call.h"
#include "core/json_null.h"
#include "vectorize/request.h"

namespace velmora::vectorize::commands {

struct PreviewArgs {
  VectorizePreviewRequest request;
};
struct ExportArgs {
  VectorizeExportRequest request;
};
struct CopyArgs {
  // May be left out, which is why Record<CopyArgs> lists it with opt where the preview and export
  // arguments use req.
  std::optional<VectorizePreviewRequest> request;
};

Result<VectorizePreviewResult> vectorize_preview(Call& call, const PreviewArgs& args);
Result<VectorizeExportResult> vectorize_export(Call& call, const ExportArgs& args);
Result<std::nullptr_t> vectorize_copy_svg(Call& call, const CopyArgs& args);
Result<std::nullptr_t> vectorize_clear_preview(Call& call, const NoArgs& args);

}  // namespace velmora::vectorize::commands

namespace velmora::json {
template <>
struct Record<vectorize::commands::PreviewArgs> {
  // This text differs from the C++ name: it carries the tool's prefix, which the struct itself
  // leaves to its namespace.
  static constexpr std::string_view expecting = "struct VectorizePreviewArgs";
  static constexpr auto fields = std::tuple{req("request", &vectorize::commands::PreviewArgs::request)};
};
template <>
struct Record<vectorize::commands::ExportArgs> {
  static constexpr std::string_view expecting = "struct VectorizeExportArgs";
  static constexpr auto fields = std::tuple{req("request", &vectorize::commands::ExportArgs::request)};
};
template <>
struct Record<vectorize::commands::CopyArgs> {
  static constexpr std::string_view expecting = "struct VectorizeCopySvgArgs";
  static constexpr auto fields = std::tuple{opt("request", &vectorize::commands::CopyArgs::request)};
};
}  // namespace velmora::json
