/*
 * Declares one function per GIF command, each taking the Call and a typed argument record and
 * answering a Result, so failures travel back as values. GifProbeArgs is defined here together
 * with its JSON binding; the other argument types come from the included headers.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <cstddef>

#include "app/call.h"
#include "core/json_null.h"
#include "gif/parse.h"
#include "gif/request.h"

namespace velmora::gif::commands {

struct GifProbeArgs {
  PathString path;
};

Result<GifProbeResult> gif_probe(Call& call, const GifProbeArgs& args);
Result<GifRenderResult> gif_preview(Call& call, const GifPreviewArgs& args);
Result<GifRenderResult> gif_export(Call& call, const GifExportArgs& args);
Result<GifSplitResult> gif_split_frames(Call& call, const GifSplitFramesArgs& args);
// The bool is whatever the manager's cancel() answered.
Result<bool> cancel_gif(Call& call, const NoArgs&);
Result<std::nullptr_t> gif_clear_preview(Call& call, const NoArgs&);

}  // namespace velmora::gif::commands

namespace velmora::json {
template <>
struct Record<gif::commands::GifProbeArgs> {
  static constexpr std::string_view expecting = "struct GifProbeArgs";
  // Bound with req, as a probe has nothing to work on without a path.
  static constexpr auto fields = std::tuple{req("path", &gif::commands::GifProbeArgs::path)};
};
}  // namespace velmora::json
