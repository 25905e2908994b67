#pragma once
// Records of the convert tool: the request, its warnings, the outcome, the batch item and the
// listed folder image, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"

namespace velmora::convert {

struct ConvertRequest {
  std::string input;
  std::string output;
  imaging::OutputFormat format = imaging::OutputFormat::jpeg;
  std::uint8_t quality = 90;  // as sent; clamped to 10..100 before use
  std::optional<std::string> background;
  bool overwrite = false;
};

enum class ConvertWarningCode { alphaFlattened, multiPage, bitDepth };

struct ConvertWarning {
  ConvertWarningCode code = ConvertWarningCode::alphaFlattened;
  std::optional<std::string> detail;
};

struct ConvertOutcome {
  std::string input;
  std::string output;
  imaging::SourceFormat sourceFormat = imaging::SourceFormat::jpeg;
  imaging::OutputFormat format = imaging::OutputFormat::jpeg;
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint8_t> quality;
  bool lossless = false;
  std::uint32_t pages = 1;
  std::uint8_t bitDepth = 8;
  std::uint64_t elapsedMs = 0;
  std::vector<ConvertWarning> warnings;
};

struct ConvertBatchItem {
  std::size_t index = 0;
  std::string input;
  std::optional<ConvertOutcome> outcome;
  std::optional<std::string> error;
  bool cancelled = false;
};

// One image of a folder the convert tool can read, described from its headers.
struct ConvertibleImage {
  std::string path;
  std::string name;
  std::uint64_t sizeBytes = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  imaging::SourceFormat format = imaging::SourceFormat::jpeg;
  std::uint32_t pages = 1;
  std::uint8_t bitDepth = 8;
  bool hasAlpha = false;
};

OJson to_json(const ConvertWarning& warning);
OJson to_json(const ConvertOutcome& outcome);
OJson to_json(const ConvertBatchItem& item);
OJson to_json(const ConvertibleImage& image);

}  // namespace velmora::convert

namespace velmora::json {
template <>
struct EnumNames<convert::ConvertWarningCode> {
  static constexpr std::array<std::string_view, 3> names = {"alphaFlattened", "multiPage", "bitDepth"};
};
template <>
struct Record<convert::ConvertRequest> {
  using R = convert::ConvertRequest;
  static constexpr std::string_view expecting = "struct ConvertRequest";
  static constexpr auto fields = std::tuple{req("input", &R::input),     req("output", &R::output),
                                            req("format", &R::format),   opt("quality", &R::quality),
                                            opt("background", &R::background), opt("overwrite", &R::overwrite)};
};
}  // namespace velmora::json
