/*
 * Declares the calls of the white background tool together with the JSON shape of their arguments,
 * so the dispatcher can read the input before a body runs.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <cstddef>
#include <vector>

#include "app/call.h"
#include "core/json_null.h"
#include "whitebg/request.h"

namespace velmora::whitebg::commands {

// The wrapper mirrors the argument object of the call: the payload sits under the key "request",
// not at the top level.
struct PrepareArgs {
  WhiteBgPrepareRequest request;
};
struct ImagesArgs {
  std::vector<WhiteBgRequest> requests;
};

Result<WhiteBgPrepareResponse> white_bg_prepare(Call& call, const PrepareArgs& args);
// The vector may be empty; the call then returns an empty list.
Result<std::vector<WhiteBgBatchItem>> white_bg_images(Call& call, const ImagesArgs& args);
Result<bool> cancel_white_bg(Call& call, const NoArgs& args);
Result<std::nullptr_t> white_bg_clear_preview(Call& call, const NoArgs& args);

}  // namespace velmora::whitebg::commands

namespace velmora::json {
template <>
struct Record<whitebg::commands::PrepareArgs> {
  // The expected type's name differs from the C++ name, so renaming the struct does not require
  // changing this text.
  static constexpr std::string_view expecting = "struct WhiteBgPrepareArgs";
  static constexpr auto fields = std::tuple{req("request", &whitebg::commands::PrepareArgs::request)};
};
template <>
struct Record<whitebg::commands::ImagesArgs> {
  static constexpr std::string_view expecting = "struct WhiteBgImagesArgs";
  static constexpr auto fields = std::tuple{req("requests", &whitebg::commands::ImagesArgs::requests)};
};
}  // namespace velmora::json
