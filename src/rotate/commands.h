/*
 * Declares the argument structs of the rotate commands and, for the JSON layer, a Record for each
 * that ties its one member to a key of the same name.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <vector>

#include "app/call.h"
#include "rotate/request.h"

namespace velmora::rotate::commands {

struct RotateImageArgs {
  RotateRequest request;
};
struct RotateImagesArgs {
  std::vector<RotateRequest> requests;
};

Result<RotateOutcome> rotate_image(Call& call, const RotateImageArgs& args);
// Holds a run of the RotateManager for the length of the batch, which is how cancel_rotate reaches
// it, and passes a callback that emits items as progress events.
Result<std::vector<RotateBatchItem>> rotate_images(Call& call, const RotateImagesArgs& args);
Result<bool> cancel_rotate(Call& call, const NoArgs& args);

}  // namespace velmora::rotate::commands

namespace velmora::json {
template <>
struct Record<rotate::commands::RotateImageArgs> {
  static constexpr std::string_view expecting = "struct RotateImageArgs";
  static constexpr auto fields = std::tuple{req("request", &rotate::commands::RotateImageArgs::request)};
};
template <>
struct Record<rotate::commands::RotateImagesArgs> {
  static constexpr std::string_view expecting = "struct RotateImagesArgs";
  static constexpr auto fields = std::tuple{req("requests", &rotate::commands::RotateImagesArgs::requests)};
};
}  // namespace velmora::json
