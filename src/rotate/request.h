/*
 * Carries one rotation from its JSON request to its JSON result. rotate_file turns a request into
 * an outcome, and a batch hands back one item type built around that outcome. The specialisations
 * at the end pair JSON keys with member pointers, so a member can be renamed without touching its
 * key, while a changed key alters what callers have to send or read.
 */
#pragma once
// Records of the rotate tool: the request, its warnings, the outcome and the batch item, with
// their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/batch_item.h"
#include "core/json_write.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"
#include "imaging/warning.h"

namespace velmora::rotate {

struct RotateRequest {
  PathString input;
  PathString output;
  std::uint16_t rotate = 0;  // clockwise degrees; a multiple of 90 once taken modulo 360
  bool flip_h = false;       // after the rotation
  bool flip_v = false;       // after the rotation and the horizontal mirror
  // Listed with req in the table below, so the default serves requests built in C++ rather than
  // ones read from JSON.
  imaging::OutputFormat format = imaging::OutputFormat::Jpeg;
  std::uint8_t quality = 92;  // as sent; clamped to 10..100 before use
  std::optional<std::string> background;
  bool overwrite = false;  // also allows replacing the source itself in place
};

enum class RotateWarningCode { AlphaFlattened, MultiPage, BitDepth };
using RotateWarning = imaging::ToolWarning<RotateWarningCode>;

struct RotateOutcome {
  std::string input;
  std::string output;
  bool overwritten = false;
  imaging::SourceFormat source_format = imaging::SourceFormat::Jpeg;
  imaging::OutputFormat format = imaging::OutputFormat::Jpeg;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  // Taken from the decoded raster before the turn, while width and height are taken after it: a
  // 4000 by 3000 source turned by 90 degrees reports 3000 by 4000.
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint8_t> quality;
  bool lossless = false;
  std::uint64_t elapsed_ms = 0;
  std::vector<RotateWarning> warnings;
};

using RotateBatchItem = velmora::BatchItem<RotateOutcome>;

}  // namespace velmora::rotate

namespace velmora::json {
template <>
struct EnumNames<rotate::RotateWarningCode> {
  // The names stand in the order of the enumerators: BitDepth has the value 2 and its name has
  // index 2. Nothing but position links the two lists, so a new code needs the same place in both.
  static constexpr std::array<std::string_view, 3> names = {"alphaFlattened", "multiPage", "bitDepth"};
};
template <>
struct Record<rotate::RotateRequest> {
  using R = rotate::RotateRequest;
  static constexpr std::string_view expecting = "struct RotateRequest";
  static constexpr auto fields =
      std::tuple{req("input", &R::input),     req("output", &R::output),       opt("rotate", &R::rotate),
                 opt("flipH", &R::flip_h),    opt("flipV", &R::flip_v),        req("format", &R::format),
                 opt("quality", &R::quality), opt("background", &R::background), opt("overwrite", &R::overwrite)};
};
template <>
struct Record<rotate::RotateOutcome> {
  using O = rotate::RotateOutcome;
  static constexpr auto fields = std::tuple{
      field("input", &O::input),           field("output", &O::output),       field("overwritten", &O::overwritten),
      field("sourceFormat", &O::source_format), field("format", &O::format),  field("bytesIn", &O::bytes_in),
      field("bytesOut", &O::bytes_out),    field("sourceWidth", &O::source_width), field("sourceHeight", &O::source_height),
      field("width", &O::width),           field("height", &O::height),       field("quality", &O::quality),
      field("lossless", &O::lossless),     field("elapsedMs", &O::elapsed_ms), field("warnings", &O::warnings)};
};
}  // namespace velmora::json
