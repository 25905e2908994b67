#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::gif::commands {

struct GifProbeArgs {
  PathString path;
};

Result<OJson> gif_probe(Call& call, const GifProbeArgs& args);
Result<OJson> gif_preview(Call& call);
Result<OJson> gif_export(Call& call);
Result<OJson> gif_split_frames(Call& call);
Result<OJson> cancel_gif(Call& call);
Result<OJson> gif_clear_preview(Call& call);

}  // namespace velmora::gif::commands

namespace velmora::json {
template <>
struct Record<gif::commands::GifProbeArgs> {
  static constexpr std::string_view expecting = "struct GifProbeArgs";
  static constexpr auto fields = std::tuple{req("path", &gif::commands::GifProbeArgs::path)};
};
}  // namespace velmora::json
