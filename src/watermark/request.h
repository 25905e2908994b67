#pragma once
// Records of the watermark tool: the mark's configuration and its validation, the request of one
// image, the outcome with its warnings, the batch item and the listed font family, with their
// JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "core/result.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"

namespace velmora::watermark {

enum class WatermarkKind { text, image };
enum class WatermarkSizeMode { px, percent };
enum class WatermarkPosition { fixed, tile };
// A 3 × 3 grid read row by row from the top: index % 3 is the column, index / 3 the row.
enum class WatermarkAnchor { topLeft, top, topRight, left, center, right, bottomLeft, bottom, bottomRight };

struct WatermarkConfig {
  WatermarkKind kind = WatermarkKind::text;
  std::string text;
  std::optional<std::string> fontFamily;
  std::optional<std::string> color;
  std::optional<std::string> imagePath;
  double size = 48;
  WatermarkSizeMode sizeMode = WatermarkSizeMode::px;
  double rotation = 0;
  double opacity = 40;
  WatermarkPosition position = WatermarkPosition::fixed;
  WatermarkAnchor anchor = WatermarkAnchor::center;
  double margin = 24;
  double gapX = 32;
  double gapY = 32;
};

struct WatermarkRequest {
  std::string input;
  std::string output;
  WatermarkConfig watermark;
  imaging::OutputFormat format = imaging::OutputFormat::jpeg;
  std::uint8_t quality = 90;  // as sent; clamped to 10..100 before use
  std::optional<std::string> background;
  bool overwrite = false;
};

enum class WatermarkWarningCode { alphaFlattened, multiPage, bitDepth };

struct WatermarkWarning {
  WatermarkWarningCode code = WatermarkWarningCode::multiPage;
  std::optional<std::string> detail;
};

struct WatermarkOutcome {
  std::string input;
  std::string output;
  std::vector<WatermarkWarning> warnings;
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
  std::uint64_t elapsedMs = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint8_t> quality;
  bool lossless = false;
  imaging::OutputFormat format = imaging::OutputFormat::jpeg;
  imaging::SourceFormat sourceFormat = imaging::SourceFormat::jpeg;
};

struct WatermarkBatchItem {
  std::size_t index = 0;
  std::string input;
  std::optional<WatermarkOutcome> outcome;
  std::optional<std::string> error;
  bool cancelled = false;
};

struct SystemFontInfo {
  std::string family;
  std::string displayName;
  std::optional<std::string> previewPath;
  bool isUserFont = false;
};

// Whether the record can be drawn: nothing on success, else the first failing check's text.
Status validate_config(const WatermarkConfig& config);

OJson to_json(const WatermarkOutcome& outcome);
OJson to_json(const WatermarkBatchItem& item);
OJson to_json(const SystemFontInfo& font);

}  // namespace velmora::watermark

namespace velmora::json {

template <>
struct EnumNames<watermark::WatermarkKind> {
  static constexpr std::array<std::string_view, 2> names = {"text", "image"};
};
template <>
struct EnumNames<watermark::WatermarkSizeMode> {
  static constexpr std::array<std::string_view, 2> names = {"px", "percent"};
};
template <>
struct EnumNames<watermark::WatermarkPosition> {
  static constexpr std::array<std::string_view, 2> names = {"fixed", "tile"};
};
template <>
struct EnumNames<watermark::WatermarkAnchor> {
  static constexpr std::array<std::string_view, 9> names = {
      "topLeft", "top", "topRight", "left", "center", "right", "bottomLeft", "bottom", "bottomRight"};
};
template <>
struct EnumNames<watermark::WatermarkWarningCode> {
  static constexpr std::array<std::string_view, 3> names = {"alphaFlattened", "multiPage", "bitDepth"};
};

// The pipeline hands the mark over as buffered step content, where an enumeration may also be
// given as its number in declaration order.
template <class E>
struct IndexOrNameEnum {
  static Result<E> read(const Json& v, Source source) {
    if (source == Source::Content && v.is_number_unsigned()) {
      const auto index = v.get<std::uint64_t>();
      constexpr auto count = EnumNames<E>::names.size();
      if (index < count) return static_cast<E>(index);
      return fail(invalid_value(fmt::format("integer `{}`", index), fmt::format("variant index 0 <= i < {}", count)));
    }
    return read_enum_name<E>(v);
  }
};
template <>
struct Read<watermark::WatermarkKind> : IndexOrNameEnum<watermark::WatermarkKind> {};
template <>
struct Read<watermark::WatermarkSizeMode> : IndexOrNameEnum<watermark::WatermarkSizeMode> {};
template <>
struct Read<watermark::WatermarkPosition> : IndexOrNameEnum<watermark::WatermarkPosition> {};
template <>
struct Read<watermark::WatermarkAnchor> : IndexOrNameEnum<watermark::WatermarkAnchor> {};

template <>
struct Record<watermark::WatermarkConfig> {
  using R = watermark::WatermarkConfig;
  static constexpr std::string_view expecting = "struct WatermarkConfig";
  static constexpr auto fields = std::tuple{
      opt("kind", &R::kind),           opt("text", &R::text),         opt("fontFamily", &R::fontFamily),
      opt("color", &R::color),         opt("imagePath", &R::imagePath), opt("size", &R::size),
      opt("sizeMode", &R::sizeMode),   opt("rotation", &R::rotation), opt("opacity", &R::opacity),
      opt("position", &R::position),   opt("anchor", &R::anchor),     opt("margin", &R::margin),
      opt("gapX", &R::gapX),           opt("gapY", &R::gapY)};
};

template <>
struct Record<watermark::WatermarkRequest> {
  using R = watermark::WatermarkRequest;
  static constexpr std::string_view expecting = "struct WatermarkRequest";
  static constexpr auto fields =
      std::tuple{req("input", &R::input),       req("output", &R::output),
                 req("watermark", &R::watermark), req("format", &R::format),
                 opt("quality", &R::quality),   opt("background", &R::background),
                 opt("overwrite", &R::overwrite)};
};

}  // namespace velmora::json
