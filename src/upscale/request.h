/*
 * Defines the data that enters and leaves the upscale tool and ties each member to its JSON name.
 * Requests come in through a record that separates required from optional keys; outcomes and
 * progress events go out through plain field lists. The specialisations in velmora::json sit
 * beside the types so that code which includes the types also sees how they are written. Adding a
 * member therefore takes two edits: the struct and its field list.
 */
#pragma once
// Records of the upscale tool: the request, the per-file outcome, the progress event and the
// batch item, with their JSON forms.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/batch_item.h"
#include "core/json_write.h"
#include "core/paths.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"
#include "imaging/warning.h"

namespace velmora::upscale {

// upscale_images emits every progress record under this name, so a listener has to subscribe to
// exactly this string.
inline constexpr std::string_view kProgressEvent = "velmora://upscale-progress";
// Used when a request names no model. It is resolved to an installed path like any other id, so if
// that fails the whole command fails before the batch starts.
inline constexpr std::string_view kDefaultModelId = "upscale-nomos-webphoto-realplksr-fp16";

enum class UpscaleScale { X2, X4 };
// Everything except X2 counts as 4, so another scale would need its own branch here and in the
// shift chosen by upscale_with_session.
inline std::uint32_t factor_of(UpscaleScale s) { return s == UpscaleScale::X2 ? 2 : 4; }

// Input, output, scale and format are required in the JSON, so their initialisers matter only to
// code that builds a request directly. The initialisers of the other four are the values that
// stand when a key is left out.
struct UpscaleRequest {
  PathString input;
  PathString output;
  UpscaleScale scale = UpscaleScale::X4;
  imaging::OutputFormat format = imaging::OutputFormat::Png;
  std::uint8_t quality = 92;              // as sent; clamped to 10..100 when encoding
  std::optional<std::string> background;  // none: white
  bool overwrite = false;
  std::optional<std::string> model_id;  // none: the default model
};

enum class WarningCode { AlphaFlattened, MultiPage, BitDepth };
using UpscaleWarning = imaging::ToolWarning<WarningCode>;

struct UpscaleOutcome {
  std::string input;
  std::string output;
  imaging::SourceFormat source_format = imaging::SourceFormat::Jpeg;
  imaging::OutputFormat format = imaging::OutputFormat::Png;
  UpscaleScale scale = UpscaleScale::X4;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  std::uint32_t source_width = 0, source_height = 0;
  std::uint32_t width = 0, height = 0;
  // Optional, unlike the quality of the request, so an outcome can be reported without one.
  std::optional<std::uint8_t> quality;
  bool lossless = false;
  std::uint64_t elapsed_ms = 0;
  std::string provider;
  std::vector<UpscaleWarning> warnings;
};

// A share in percent, written as null when it is not a finite number.
struct Percent {
  // Wrapping the double in its own type lets the null rule apply to this value alone; ordinary
  // doubles keep their usual JSON form.
  double value = 0;
};

// `outcome` and `error` are both optional, so an event sent while tiles are still running can
// carry neither. The tile counts have the same 64-bit width as the arguments of TileProgress.
struct UpscaleProgress {
  std::size_t index = 0;
  std::string input;
  BatchPhase phase = BatchPhase::Running;
  std::uint64_t tile_current = 0;
  std::uint64_t tile_total = 0;
  Percent percent;
  std::optional<UpscaleOutcome> outcome;
  std::optional<std::string> error;
};

using UpscaleBatchItem = velmora::BatchItem<UpscaleOutcome>;

}  // namespace velmora::upscale

namespace velmora::json {
// The names follow the order of the enumerators: "2x" stands for X2 and "4x" for X4. Reordering
// one list without the other would swap the meaning of requests.
template <>
struct EnumNames<upscale::UpscaleScale> {
  static constexpr std::array<std::string_view, 2> names = {"2x", "4x"};
};
// Same rule of matching order as for the scale names; the array length must grow with the enum.
template <>
struct EnumNames<upscale::WarningCode> {
  static constexpr std::array<std::string_view, 3> names = {"alphaFlattened", "multiPage", "bitDepth"};
};
template <>
struct Record<upscale::UpscaleRequest> {
  using R = upscale::UpscaleRequest;
  static constexpr std::string_view expecting = "struct UpscaleRequest";
  // The strings are the external names and may differ from the members, as "modelId" does from
  // model_id. Changing a string changes what callers must send, while renaming a member does not.
  static constexpr auto fields =
      std::tuple{req("input", &R::input),         req("output", &R::output),   req("scale", &R::scale),
                 req("format", &R::format),       opt("quality", &R::quality), opt("background", &R::background),
                 opt("overwrite", &R::overwrite), opt("modelId", &R::model_id)};
};
template <>
struct Write<upscale::Percent> {
  // JSON has no NaN or infinity. A share computed as 0 / 0 is NaN and is written as null, whereas
  // 37.5 is written as a number.
  static OJson write(const upscale::Percent& p) { return std::isfinite(p.value) ? OJson(p.value) : OJson(nullptr); }
};
// Must stay in step with the writer above, which can produce a number or null; a narrower type
// would mislead the code that reads the event.
template <>
struct TypeScript<upscale::Percent, Direction::Write> {
  static constexpr bool is_union = true;
  static std::string type(int) { return "number | null"; }
};
template <>
struct Record<upscale::UpscaleOutcome> {
  using O = upscale::UpscaleOutcome;
  static constexpr auto fields = std::tuple{field("input", &O::input),
                                            field("output", &O::output),
                                            field("sourceFormat", &O::source_format),
                                            field("format", &O::format),
                                            field("scale", &O::scale),
                                            field("bytesIn", &O::bytes_in),
                                            field("bytesOut", &O::bytes_out),
                                            field("sourceWidth", &O::source_width),
                                            field("sourceHeight", &O::source_height),
                                            field("width", &O::width),
                                            field("height", &O::height),
                                            field("quality", &O::quality),
                                            field("lossless", &O::lossless),
                                            field("elapsedMs", &O::elapsed_ms),
                                            field("provider", &O::provider),
                                            field("warnings", &O::warnings)};
};
template <>
struct Record<upscale::UpscaleProgress> {
  using P = upscale::UpscaleProgress;
  // `percent` goes through the Write specialisation above, which has to be declared before
  // anything instantiates the writing of this record.
  static constexpr auto fields = std::tuple{field("index", &P::index),          field("input", &P::input),
                                            field("phase", &P::phase),          field("tileCurrent", &P::tile_current),
                                            field("tileTotal", &P::tile_total), field("percent", &P::percent),
                                            field("outcome", &P::outcome),      field("error", &P::error)};
};
}  // namespace velmora::json
