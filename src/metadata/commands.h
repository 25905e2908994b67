/*
 * Declares the argument types and handlers for inspecting and cleaning image metadata, one image
 * or a batch at a time, with a cancel call for each kind of work. Each argument struct is paired
 * with a Record specialization that ties its JSON key to its member. The cancel calls take NoArgs,
 * so a caller cannot name a particular run to stop.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <vector>

#include "app/call.h"
#include "metadata/request.h"

namespace velmora::metadata::commands {

struct InspectImageArgs {
  PathString path;
};
struct InspectImagesArgs {
  std::vector<PathString> paths;
};
struct CleanImageArgs {
  ExifCleanRequest request;
};
struct CleanImagesArgs {
  std::vector<ExifCleanRequest> requests;
};

Result<ExifInspectReport> exif_inspect_image(Call& call, const InspectImageArgs& args);
Result<std::vector<ExifInspectBatchItem>> exif_inspect_images(Call& call, const InspectImagesArgs& args);
Result<bool> cancel_exif_inspect(Call& call, const NoArgs& args);
Result<ExifCleanOutcome> exif_clean_image(Call& call, const CleanImageArgs& args);
Result<std::vector<ExifCleanBatchItem>> exif_clean_images(Call& call, const CleanImagesArgs& args);
Result<bool> cancel_exif_clean(Call& call, const NoArgs& args);

}  // namespace velmora::metadata::commands

namespace velmora::json {
// The key string and the member pointer are independent: renaming the C++ member leaves the JSON
// key as it was, and a new member stays unmapped until it is added to the fields tuple.
template <>
struct Record<metadata::commands::InspectImageArgs> {
  static constexpr std::string_view expecting = "struct InspectImageArgs";
  static constexpr auto fields = std::tuple{req("path", &metadata::commands::InspectImageArgs::path)};
};
template <>
struct Record<metadata::commands::InspectImagesArgs> {
  static constexpr std::string_view expecting = "struct InspectImagesArgs";
  static constexpr auto fields = std::tuple{req("paths", &metadata::commands::InspectImagesArgs::paths)};
};
template <>
struct Record<metadata::commands::CleanImageArgs> {
  static constexpr std::string_view expecting = "struct CleanImageArgs";
  static constexpr auto fields = std::tuple{req("request", &metadata::commands::CleanImageArgs::request)};
};
template <>
struct Record<metadata::commands::CleanImagesArgs> {
  static constexpr std::string_view expecting = "struct CleanImagesArgs";
  static constexpr auto fields = std::tuple{req("requests", &metadata::commands::CleanImagesArgs::requests)};
};
}  // namespace velmora::json
