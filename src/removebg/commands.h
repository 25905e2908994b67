#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <vector>

#include "app/call.h"
#include "removebg/request.h"

namespace velmora::removebg::commands {

struct RemoveBgImagesArgs {
  std::vector<RemoveBgRequest> requests;
};

Result<std::vector<RemoveBgBatchItem>> remove_bg_images(Call& call, const RemoveBgImagesArgs& args);
Result<bool> cancel_remove_bg(Call& call, const NoArgs& args);

}  // namespace velmora::removebg::commands

namespace velmora::json {
template <>
struct Record<removebg::commands::RemoveBgImagesArgs> {
  static constexpr std::string_view expecting = "struct RemoveBgImagesArgs";
  static constexpr auto fields = std::tuple{req("requests", &removebg::commands::RemoveBgImagesArgs::requests)};
};
}  // namespace velmora::json
