#pragma once
// Records of the rotate tool: the request, its warnings, the outcome and the batch item, with
// their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"

namespace velmora::rotate {

struct RotateRequest {
  std::string input;
  std::string output;
  std::uint16_t rotate = 0;  // clockwise degrees; a multiple of 90 once taken modulo 360
  bool flipH = false;        // after the rotation
  bool flipV = false;        // after the rotation and the horizontal mirror
  imaging::OutputFormat format = imaging::OutputFormat::jpeg;
  std::uint8_t quality = 92;  // as sent; clamped to 10..100 before use
  std::optional<std::string> background;
  bool overwrite = false;  // also allows replacing the source itself in place
};

enum class RotateWarningCode { alphaFlattened, multiPage, bitDepth };

struct RotateWarning {
  RotateWarningCode code = RotateWarningCode::alphaFlattened;
  std::optional<std::string> detail;
};

struct RotateOutcome {
  std::string input;
  std::string output;
  bool overwritten = false;
  imaging::SourceFormat sourceFormat = imaging::SourceFormat::jpeg;
  imaging::OutputFormat format = imaging::OutputFormat::jpeg;
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
  std::uint32_t sourceWidth = 0;
  std::uint32_t sourceHeight = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint8_t> quality;
  bool lossless = false;
  std::uint64_t elapsedMs = 0;
  std::vector<RotateWarning> warnings;
};

struct RotateBatchItem {
  std::size_t index = 0;
  std::string input;
  std::optional<RotateOutcome> outcome;
  std::optional<std::string> error;
  bool cancelled = false;
};

OJson to_json(const RotateWarning& warning);
OJson to_json(const RotateOutcome& outcome);
OJson to_json(const RotateBatchItem& item);

}  // namespace velmora::rotate

namespace velmora::json {
template <>
struct EnumNames<rotate::RotateWarningCode> {
  static constexpr std::array<std::string_view, 3> names = {"alphaFlattened", "multiPage", "bitDepth"};
};
template <>
struct Record<rotate::RotateRequest> {
  using R = rotate::RotateRequest;
  static constexpr std::string_view expecting = "struct RotateRequest";
  static constexpr auto fields =
      std::tuple{req("input", &R::input),     req("output", &R::output),       opt("rotate", &R::rotate),
                 opt("flipH", &R::flipH),     opt("flipV", &R::flipV),         req("format", &R::format),
                 opt("quality", &R::quality), opt("background", &R::background), opt("overwrite", &R::overwrite)};
};
}  // namespace velmora::json
