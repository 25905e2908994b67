/*
 * Holds the data the watermark tool exchanges as JSON and the rules for reading and writing it. A
 * request carries a WatermarkConfig inward; validation and rendering consume that record, and a
 * WatermarkOutcome or an error comes back in a batch item. The lower half ties the types to their
 * wire form: name tables for the enumerations, key lists for the records, and a reader that also
 * takes enumeration numbers. Enumerator order is therefore part of the format, and a change to it
 * must be made in the name tables too.
 */
#pragma once
// Records of the watermark tool: the mark's configuration and its validation, the request of one
// image, the outcome with its warnings, the batch item and the listed font family, with their
// JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/batch_item.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "core/result.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"
#include "imaging/warning.h"

namespace velmora::watermark {

// Declaration order matters: the name tables below are indexed by these values, and buffered step
// content may carry the bare number, so 1 means Image. Inserting an enumerator in the middle would
// change what such content means.
enum class WatermarkKind { Text, Image };
enum class WatermarkSizeMode { Px, Percent };
enum class WatermarkPosition { Fixed, Tile };
// A 3 × 3 grid read row by row from the top: index % 3 is the column, index / 3 the row.
enum class WatermarkAnchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// One record serves both kinds of mark and both placements, so some members are idle: an image
// mark does not need `text`, and a tiled grid takes its spacing from the gaps rather than from
// `margin`. Ranges are enforced by validate_config, not by the type.
struct WatermarkConfig {
  WatermarkKind kind = WatermarkKind::Text;
  std::string text;
  std::optional<std::string> font_family;
  std::optional<std::string> color;
  // Required for an image mark, where a blank path is refused too. Surrounding whitespace is
  // trimmed before the file is opened.
  std::optional<PathString> image_path;
  // Read together with `size_mode`: 48 is 48 px, or 48 percent of the image's shorter side.
  double size = 48;
  WatermarkSizeMode size_mode = WatermarkSizeMode::Px;
  // In degrees, converted to radians for drawing. A finite value of any size or sign is accepted.
  double rotation = 0;
  // In percent, 0..100. At 0 the raster comes back unmarked.
  double opacity = 40;
  WatermarkPosition position = WatermarkPosition::Fixed;
  WatermarkAnchor anchor = WatermarkAnchor::Center;
  // Pixels between the image edge and the upright box around the turned mark.
  double margin = 24;
  // Added to the mark's own width to form a tile cell: a mark 100 wide with a gap of 32 repeats
  // every 132 px. At 0 the cells are as wide as the mark.
  double gap_x = 32;
  double gap_y = 32;
};

// One image to mark. The JSON form demands both paths, the mark and the format, so the default
// format below serves code that builds the record directly.
struct WatermarkRequest {
  PathString input;
  PathString output;
  WatermarkConfig watermark;
  imaging::OutputFormat format = imaging::OutputFormat::Jpeg;
  std::uint8_t quality = 90;  // as sent; clamped to 10..100 before use
  std::optional<std::string> background;
  // Passed to the output check, which runs before the source is read. Replacing the mark's own
  // picture is refused whatever this says.
  bool overwrite = false;
};

// The order must match the name table below, from which the written code is taken.
enum class WatermarkWarningCode { AlphaFlattened, MultiPage, BitDepth };

struct WatermarkWarning {
  WatermarkWarningCode code = WatermarkWarningCode::MultiPage;
  std::optional<std::string> detail;
};

// Filled in stages by watermark_file_with_prepared: source warnings after decoding, the flatten
// warning after encoding, the output path once the file is written. A failure on the way returns
// an error instead, so a partly filled record does not leave that function.
struct WatermarkOutcome {
  std::string input;
  // The path as written, converted to valid UTF-8 so that it can go into JSON.
  std::string output;
  std::vector<WatermarkWarning> warnings;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  std::uint64_t elapsed_ms = 0;
  // Dimensions of the marked raster, taken from the drawing result rather than from the file
  // header.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint8_t> quality;
  bool lossless = false;
  imaging::OutputFormat format = imaging::OutputFormat::Jpeg;
  imaging::SourceFormat source_format = imaging::SourceFormat::Jpeg;
};

using WatermarkBatchItem = velmora::BatchItem<WatermarkOutcome>;

struct SystemFontInfo {
  std::string family;
  std::string display_name;
  std::optional<std::string> preview_path;
  bool is_user_font = false;
};

// Whether the record can be drawn: nothing on success, else the first failing check's text.
Status validate_config(const WatermarkConfig& config);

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
// Entry 4 is "center" because Center is the fifth enumerator. The same position also yields the
// grid cell in fixed_centre, so names, enumerators and geometry have to move together.
template <>
struct EnumNames<watermark::WatermarkAnchor> {
  static constexpr std::array<std::string_view, 9> names = {"topLeft", "top",        "topRight", "left",       "center",
                                                            "right",   "bottomLeft", "bottom",   "bottomRight"};
};
template <>
struct EnumNames<watermark::WatermarkWarningCode> {
  static constexpr std::array<std::string_view, 3> names = {"alphaFlattened", "multiPage", "bitDepth"};
};

// The pipeline hands the mark over as buffered step content, where an enumeration may also be
// given as its number in declaration order.
template <class E>
struct IndexOrNameEnum {
  // Numbers count for buffered content alone. There, 1 read as a WatermarkKind gives Image, while
  // 2 fails with the range "0 <= i < 2". Negative numbers, strings and input from other sources go
  // on to the name reader.
  static Result<E> read(const Json& v, Source source) {
    if (source == Source::Content && v.is_number_unsigned()) {
      const auto index = v.get<std::uint64_t>();
      constexpr auto count = EnumNames<E>::names.size();
      // The bound is checked on the full 64-bit value before the cast, so a huge number cannot
      // wrap into a valid enumerator.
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

// The keys are the camelCase wire names. Renaming a member is harmless as long as its key string
// stays, whereas changing a key breaks stored or sent configurations.
template <>
struct Record<watermark::WatermarkConfig> {
  using R = watermark::WatermarkConfig;
  static constexpr std::string_view expecting = "struct WatermarkConfig";
  static constexpr auto fields = std::tuple{opt("kind", &R::kind),
                                            opt("text", &R::text),
                                            opt("fontFamily", &R::font_family),
                                            opt("color", &R::color),
                                            opt("imagePath", &R::image_path),
                                            opt("size", &R::size),
                                            opt("sizeMode", &R::size_mode),
                                            opt("rotation", &R::rotation),
                                            opt("opacity", &R::opacity),
                                            opt("position", &R::position),
                                            opt("anchor", &R::anchor),
                                            opt("margin", &R::margin),
                                            opt("gapX", &R::gap_x),
                                            opt("gapY", &R::gap_y)};
};

// `req` marks the keys a request cannot do without; `opt` marks those for which the member's
// initialiser can stand, such as quality 90.
template <>
struct Record<watermark::WatermarkRequest> {
  using R = watermark::WatermarkRequest;
  static constexpr std::string_view expecting = "struct WatermarkRequest";
  static constexpr auto fields =
      std::tuple{req("input", &R::input),        req("output", &R::output),   req("watermark", &R::watermark),
                 req("format", &R::format),      opt("quality", &R::quality), opt("background", &R::background),
                 opt("overwrite", &R::overwrite)};
};

// Has no `expecting` text, unlike the records above that are read from input.
template <>
struct Record<watermark::WatermarkOutcome> {
  using O = watermark::WatermarkOutcome;
  static constexpr auto fields = std::tuple{
      field("input", &O::input),       field("output", &O::output),        field("sourceFormat", &O::source_format),
      field("format", &O::format),     field("bytesIn", &O::bytes_in),     field("bytesOut", &O::bytes_out),
      field("width", &O::width),       field("height", &O::height),        field("quality", &O::quality),
      field("lossless", &O::lossless), field("elapsedMs", &O::elapsed_ms), field("warnings", &O::warnings)};
};

// These two leave an absent optional key out instead of writing null.
template <>
struct Write<watermark::WatermarkWarning> {
  static OJson write(const watermark::WatermarkWarning& w) {
    OJson j;
    j["code"] = name_of(w.code);
    if (w.detail) j["detail"] = *w.detail;
    return j;
  }
};
// The hand-written Write above has no key list to derive a type from, so the TypeScript form is
// supplied separately, based on the warning code's enumeration.
template <>
struct TypeScript<watermark::WatermarkWarning, Direction::Write> : WarningTypeScript<watermark::WatermarkWarningCode> {
};

template <>
struct Record<watermark::SystemFontInfo> {
  using F = watermark::SystemFontInfo;
  static constexpr auto fields =
      std::tuple{field("family", &F::family), field("displayName", &F::display_name),
                 field("isUserFont", &F::is_user_font), present("previewPath", &F::preview_path)};
};

}  // namespace velmora::json
