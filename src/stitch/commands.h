/*
 * Each command takes one struct with a single JSON key, "request", around the tool's own request
 * record; the specialisations at the end describe those structs to the JSON layer.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"
#include "stitch/request.h"

namespace velmora::stitch::commands {

struct StitchImagesArgs {
  StitchRequest request;
};
struct StitchClipboardArgs {
  StitchClipboardRequest request;
};

Result<StitchResult> stitch_images(Call& call, const StitchImagesArgs& args);
// Its answer has no warnings field, so what the compositor warns about is not reported here,
// unlike with the file command.
Result<StitchClipboardResult> stitch_copy_clipboard(Call& call, const StitchClipboardArgs& args);

}  // namespace velmora::stitch::commands

namespace velmora::json {
template <>
struct Record<stitch::commands::StitchImagesArgs> {
  static constexpr std::string_view expecting = "struct StitchImagesArgs";
  static constexpr auto fields = std::tuple{req("request", &stitch::commands::StitchImagesArgs::request)};
};
template <>
struct Record<stitch::commands::StitchClipboardArgs> {
  static constexpr std::string_view expecting = "struct StitchClipboardArgs";
  static constexpr auto fields = std::tuple{req("request", &stitch::commands::StitchClipboardArgs::request)};
};
}  // namespace velmora::json
