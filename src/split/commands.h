/*
 * Declares the argument records and bodies of three commands: one split, a batch of splits and the
 * cancelling of that batch. The JSON tables make each argument record an object with a single key,
 * "request" or "requests".
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <vector>

#include "app/call.h"
#include "split/request.h"

namespace velmora::split::commands {

struct SplitImageArgs {
  SplitRequest request;
};
struct SplitImagesArgs {
  std::vector<SplitRequest> requests;
};

Result<SplitOutcome> split_image(Call& call, const SplitImageArgs& args);
// Returns when the batch has ended; finished items go out before that as progress events.
Result<std::vector<SplitBatchItem>> split_images(Call& call, const SplitImagesArgs& args);
Result<bool> cancel_split(Call& call, const NoArgs& args);

}  // namespace velmora::split::commands

namespace velmora::json {
template <>
struct Record<split::commands::SplitImageArgs> {
  static constexpr std::string_view expecting = "struct SplitImageArgs";
  static constexpr auto fields = std::tuple{req("request", &split::commands::SplitImageArgs::request)};
};
template <>
struct Record<split::commands::SplitImagesArgs> {
  static constexpr std::string_view expecting = "struct SplitImagesArgs";
  static constexpr auto fields = std::tuple{req("requests", &split::commands::SplitImagesArgs::requests)};
};
}  // namespace velmora::json
