#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <vector>

#include "app/call.h"
#include "upscale/request.h"

namespace velmora::upscale::commands {

struct UpscaleImagesArgs {
  std::vector<UpscaleRequest> requests;
};

Result<std::vector<UpscaleBatchItem>> upscale_images(Call& call, const UpscaleImagesArgs& args);
Result<bool> cancel_upscale(Call& call, const NoArgs& args);

}  // namespace velmora::upscale::commands

namespace velmora::json {
template <>
struct Record<upscale::commands::UpscaleImagesArgs> {
  static constexpr std::string_view expecting = "struct UpscaleImagesArgs";
  static constexpr auto fields = std::tuple{req("requests", &upscale::commands::UpscaleImagesArgs::requests)};
};
}  // namespace velmora::json
