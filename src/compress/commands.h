/*
 * Pairs each command body with an argument type and describes to the JSON layer how the structs
 * declared here are filled. The Record specialisations must sit in velmora::json, the namespace of
 * their template.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <string>
#include <vector>

#include "app/call.h"
#include "compress/request.h"

namespace velmora::compress::commands {

struct ListImagesArgs {
  PathString dir;
};
struct CompressImageArgs {
  CompressRequest request;
};
struct CompressImagesArgs {
  std::vector<CompressRequest> requests;
};

Result<std::vector<ImageFile>> list_images(Call& call, const ListImagesArgs& args);
// Runs with a null cancel flag, so cancel_compress cannot reach it; only the batch registers a
// run.
Result<CompressOutcome> compress_image(Call& call, const CompressImageArgs& args);
Result<std::vector<BatchItem>> compress_images(Call& call, const CompressImagesArgs& args);
Result<bool> cancel_compress(Call& call, const NoArgs& args);

}  // namespace velmora::compress::commands

namespace velmora::json {
template <>
struct Record<compress::commands::ListImagesArgs> {
  static constexpr std::string_view expecting = "struct ListImagesArgs";
  // The members are listed by hand: a field added to the struct needs its own entry here.
  static constexpr auto fields = std::tuple{req("dir", &compress::commands::ListImagesArgs::dir)};
};
template <>
struct Record<compress::commands::CompressImageArgs> {
  static constexpr std::string_view expecting = "struct CompressImageArgs";
  static constexpr auto fields = std::tuple{req("request", &compress::commands::CompressImageArgs::request)};
};
template <>
struct Record<compress::commands::CompressImagesArgs> {
  static constexpr std::string_view expecting = "struct CompressImagesArgs";
  static constexpr auto fields = std::tuple{req("requests", &compress::commands::CompressImagesArgs::requests)};
};
}  // namespace velmora::json
