/*
 * Declares the watermark commands and ties their argument structs to JSON, so a request's keys
 * become the fields a command body receives.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <vector>

#include "app/call.h"
#include "watermark/request.h"

namespace velmora::watermark::commands {

struct WatermarkImageArgs {
  WatermarkRequest request;
};
struct WatermarkImagesArgs {
  std::vector<WatermarkRequest> requests;
};

Result<WatermarkOutcome> watermark_image(Call& call, const WatermarkImageArgs& args);
// Registers its run with WatermarkManager, which is what cancel_watermark reaches; watermark_image
// registers none.
Result<std::vector<WatermarkBatchItem>> watermark_images(Call& call, const WatermarkImagesArgs& args);
Result<bool> cancel_watermark(Call& call, const NoArgs& args);
Result<std::vector<SystemFontInfo>> list_system_fonts(Call& call, const NoArgs& args);

}  // namespace velmora::watermark::commands

namespace velmora::json {
// The argument struct must be complete before this point, because the table takes a pointer to its
// member; a renamed field must be changed here too.
template <>
struct Record<watermark::commands::WatermarkImageArgs> {
  static constexpr std::string_view expecting = "struct WatermarkImageArgs";
  static constexpr auto fields = std::tuple{req("request", &watermark::commands::WatermarkImageArgs::request)};
};
template <>
struct Record<watermark::commands::WatermarkImagesArgs> {
  static constexpr std::string_view expecting = "struct WatermarkImagesArgs";
  static constexpr auto fields = std::tuple{req("requests", &watermark::commands::WatermarkImagesArgs::requests)};
};
}  // namespace velmora::json
