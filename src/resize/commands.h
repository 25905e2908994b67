/*
 * Declares the argument records and functions of the resize commands, then describes each record
 * to the JSON reader. Arguments arrive as JSON, are read into a struct through its Record, and
 * reach the command as a const reference; the outcome or failure goes back as a Result.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <vector>

#include "app/call.h"
#include "resize/request.h"
#include "resize/resize.h"

namespace velmora::resize::commands {

struct ResizeImageArgs {
  ResizeRequest request;
};
struct ResizeImagesArgs {
  std::vector<ResizeRequest> requests;
};
struct SnapTargetsArgs {
  PathString path;
};

Result<ResizeOutcome> resize_image(Call& call, const ResizeImageArgs& args);
Result<std::vector<ResizeBatchItem>> resize_images(Call& call, const ResizeImagesArgs& args);
Result<bool> cancel_resize(Call& call, const NoArgs& args);
Result<CropSnapTargets> crop_alpha_snap_targets(Call& call, const SnapTargetsArgs& args);

}  // namespace velmora::resize::commands

namespace velmora::json {
// The quoted key is what callers send and the member pointer is where the value lands, so a member
// can be renamed without changing the JSON, but a key cannot.
template <>
struct Record<resize::commands::ResizeImageArgs> {
  static constexpr std::string_view expecting = "struct ResizeImageArgs";
  static constexpr auto fields = std::tuple{req("request", &resize::commands::ResizeImageArgs::request)};
};
template <>
struct Record<resize::commands::ResizeImagesArgs> {
  static constexpr std::string_view expecting = "struct ResizeImagesArgs";
  static constexpr auto fields = std::tuple{req("requests", &resize::commands::ResizeImagesArgs::requests)};
};
template <>
struct Record<resize::commands::SnapTargetsArgs> {
  static constexpr std::string_view expecting = "struct SnapTargetsArgs";
  static constexpr auto fields = std::tuple{req("path", &resize::commands::SnapTargetsArgs::path)};
};
}  // namespace velmora::json
