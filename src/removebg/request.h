/*
 * Keeps the C++ records and their JSON keys side by side: the structs carry the values, and the
 * Record and EnumNames specialisations at the end tie each member to its key through member
 * pointers. The request is read with required and optional keys, while the outcome travels inside
 * the progress event and the batch item. A member added to a struct needs its own entry in the
 * matching table to appear in the JSON.
 */
#pragma once
// Records of the background-removal tool: the request, the per-file outcome, the progress event
// and the batch item, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/batch_item.h"
#include "core/json_write.h"
#include "imaging/source_format.h"
#include "imaging/warning.h"

namespace velmora::removebg {

inline constexpr std::string_view kProgressEvent = "velmora://remove-bg-progress";
inline constexpr std::string_view kDefaultModelId = "remove-bg-birefnet-lite-fp16";

struct RemoveBgRequest {
  PathString input;
  PathString output;
  bool overwrite = false;
  std::optional<std::string> model_id;  // none: the default model
};

enum class WarningCode { MultiPage, BitDepth };
using RemoveBgWarning = imaging::ToolWarning<WarningCode>;

struct RemoveBgOutcome {
  std::string input;
  std::string output;
  // The format of the source that was read, not of the output, which is a PNG whatever came in.
  imaging::SourceFormat source_format = imaging::SourceFormat::Jpeg;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  // The source's dimensions, which the cutout keeps.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Runs from before the paths are resolved until after the write, so a wait for the shared
  // session counts too.
  std::uint64_t elapsed_ms = 0;
  std::string provider;
  std::vector<RemoveBgWarning> warnings;
};

using Phase = velmora::BatchPhase;

struct RemoveBgProgress {
  std::size_t index = 0;
  std::string input;
  Phase phase = Phase::Running;
  // Optional because a "running" event goes out before the file has either a result or an error.
  std::optional<RemoveBgOutcome> outcome;
  std::optional<std::string> error;
};

using RemoveBgBatchItem = velmora::BatchItem<RemoveBgOutcome>;

}  // namespace velmora::removebg

namespace velmora::json {
template <>
struct Record<removebg::RemoveBgRequest> {
  using R = removebg::RemoveBgRequest;
  static constexpr std::string_view expecting = "struct RemoveBgRequest";
  // overwrite and modelId may be left out, which leaves the struct's defaults: false and none.
  static constexpr auto fields = std::tuple{req("input", &R::input), req("output", &R::output),
                                            opt("overwrite", &R::overwrite), opt("modelId", &R::model_id)};
};
template <>
struct EnumNames<removebg::WarningCode> {
  // Matched to the enum by position: MultiPage (0) is "multiPage", BitDepth (1) is "bitDepth".
  // Reordering one list without the other would mislabel warnings.
  static constexpr std::array<std::string_view, 2> names = {"multiPage", "bitDepth"};
};
template <>
struct Record<removebg::RemoveBgOutcome> {
  using O = removebg::RemoveBgOutcome;
  static constexpr auto fields =
      std::tuple{field("input", &O::input),         field("output", &O::output),
                 field("sourceFormat", &O::source_format), field("bytesIn", &O::bytes_in),
                 field("bytesOut", &O::bytes_out), field("width", &O::width),
                 field("height", &O::height),       field("elapsedMs", &O::elapsed_ms),
                 field("provider", &O::provider),   field("warnings", &O::warnings)};
};
template <>
struct Record<removebg::RemoveBgProgress> {
  using P = removebg::RemoveBgProgress;
  static constexpr auto fields = std::tuple{field("index", &P::index), field("input", &P::input),
                                            field("phase", &P::phase), field("outcome", &P::outcome),
                                            field("error", &P::error)};
};
}  // namespace velmora::json
