/*
 * Defines the data the resize tool takes in and gives out, then tells the JSON layer how to read,
 * write and describe it. A request is read field by field through its Record; its mode goes
 * through Read<ResizeMode> to the variant, where the tag picks one of the mode records. Outcomes
 * and warnings travel the other way through to_json. Name tables match enumerators and variant
 * alternatives by position, so both sides must change together.
 */
#pragma once
// Records of the crop and resize tool: the request with its tagged mode, the outcome, warnings,
// batch items and pixel rectangles, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/batch_item.h"
#include "core/json_read.h"
#include "core/json_shape.h"
#include "core/json_typescript.h"
#include "core/json_write.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"
#include "imaging/warning.h"
#include "subject/autocrop.h"

namespace velmora::resize {

// Long and Short are settled against the source size when the plan is made, so the same request
// can set the width of one image and the height of another.
enum class EdgeTarget { Width, Height, Long, Short };
// Cover crops to fill the box, Contain pads to fill it, Inside only scales to fit within it, and
// Stretch gives up the ratio.
enum class FitMode { Cover, Contain, Inside, Stretch };
// The order is part of the arithmetic: the planner takes the column from value % 3 and the row
// from value / 3. Center is 4, which gives column 1 and row 1.
enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
enum class ResampleFilter { Lanczos3, CatmullRom, Mitchell, Nearest };

struct Scale {
  // 100 means the source size. The planner accepts 1 to 1000, so the default of 0 is refused.
  double percent = 0;
};
struct Edge {
  EdgeTarget edge = EdgeTarget::Width;
  // Zero is refused by the planner.
  std::uint32_t pixels = 0;
};
// A target box in pixels; the planner refuses a zero side.
struct Fixed {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  FitMode fit = FitMode::Cover;
  // Decides which part Cover keeps and where Contain places the image; Inside and Stretch do not
  // use it.
  Anchor anchor = Anchor::Center;
  // The planner reads this for Contain only, and composing also needs transparency to be allowed;
  // otherwise the padding gets the background colour.
  bool transparent_pad = false;
};
// A crop rectangle in source pixels, fractions allowed. It may reach past the image as long as
// part of it overlaps, and the part outside becomes padding.
struct Manual {
  double left = 0, top = 0, width = 0, height = 0;
  // With neither side set the output is the rounded crop size; with one set the other follows the
  // crop's ratio.
  std::optional<std::uint32_t> output_width;
  std::optional<std::uint32_t> output_height;
  // Degrees clockwise. Full turns are dropped, and what remains must be a multiple of 90 or
  // apply_manual_transform fails.
  std::uint16_t rotate = 0;
  bool flip_h = false;
  bool flip_v = false;
  bool transparent_pad = false;
};
using AutoCrop = subject::AutoCropParams;

struct ResizeMode {
  // The order of the alternatives must match the names in Tagged below.
  std::variant<Scale, Edge, Fixed, Manual, AutoCrop> v;
  // A request's `mode` value: the tag is a variant name.
  static Result<ResizeMode> deserialize(const Json& value);
  // A buffered copy another reader took apart (the pipeline's step): the tag may also be an index.
  static Result<ResizeMode> from_content(const Json& value);
};

struct ResizeRequest {
  PathString input;
  PathString output;
  ResizeMode mode;
  bool without_enlargement = false;
  ResampleFilter filter = ResampleFilter::Lanczos3;
  imaging::OutputFormat format = imaging::OutputFormat::Jpeg;
  std::uint8_t quality = 90;  // as sent; clamped to 10..100 before use
  std::optional<std::string> background;
  bool overwrite = false;
};

// New codes need a name at the same position in EnumNames below.
enum class ResizeWarningCode {
  AlphaFlattened, MultiPage, BitDepth, NotEnlarged, FallbackCenter, SubjectNearEdge, MarginClamped, CanvasPadded
};
struct ResizeWarning {
  ResizeWarningCode code;
  // The planner's own warnings leave this empty.
  std::optional<std::string> detail;
};

struct ResizeOutcome {
  std::string input;
  std::string output;
  imaging::SourceFormat source_format = imaging::SourceFormat::Jpeg;
  imaging::OutputFormat format = imaging::OutputFormat::Jpeg;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  std::uint32_t source_width = 0, source_height = 0;
  std::uint32_t width = 0, height = 0;
  std::optional<std::uint8_t> quality;
  bool lossless = false;
  std::uint64_t elapsed_ms = 0;
  std::vector<ResizeWarning> warnings;
};

using ResizeBatchItem = velmora::BatchItem<ResizeOutcome>;

struct AlphaRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const AlphaRect&) const = default;
};

OJson to_json(const ResizeWarning& w);
OJson to_json(const ResizeOutcome& o);
OJson to_json(const ResizeBatchItem& item);
OJson to_json(const AlphaRect& r);

}  // namespace velmora::resize

namespace velmora::json {
template <>
struct EnumNames<resize::EdgeTarget> {
  // The array length is fixed in the type, so a new enumerator needs both a new name and a higher
  // count. A count raised without a name would leave an empty string at the end.
  static constexpr std::array<std::string_view, 4> names = {"width", "height", "long", "short"};
};
template <>
struct EnumNames<resize::FitMode> {
  static constexpr std::array<std::string_view, 4> names = {"cover", "contain", "inside", "stretch"};
};
template <>
struct EnumNames<resize::Anchor> {
  // Follows the row-by-row order of Anchor, not the layout of these lines: index 4 is "center".
  static constexpr std::array<std::string_view, 9> names = {"topLeft", "top",        "topRight",
                                                            "left",    "center",     "right",
                                                            "bottomLeft", "bottom", "bottomRight"};
};
template <>
struct EnumNames<resize::ResampleFilter> {
  static constexpr std::array<std::string_view, 4> names = {"lanczos3", "catmullRom", "mitchell", "nearest"};
};
template <>
struct EnumNames<resize::ResizeWarningCode> {
  static constexpr std::array<std::string_view, 8> names = {"alphaFlattened", "multiPage",       "bitDepth",
                                                            "notEnlarged",    "fallbackCenter",  "subjectNearEdge",
                                                            "marginClamped",  "canvasPadded"};
};
template <>
struct Record<resize::Scale> {
  using R = resize::Scale;
  static constexpr std::string_view expecting = "struct variant ResizeMode::Scale";
  static constexpr auto fields = std::tuple{req("percent", &R::percent)};
};
template <>
struct Record<resize::Edge> {
  using R = resize::Edge;
  static constexpr std::string_view expecting = "struct variant ResizeMode::Edge";
  static constexpr auto fields = std::tuple{req("edge", &R::edge), req("pixels", &R::pixels)};
};
template <>
struct Record<resize::Fixed> {
  using R = resize::Fixed;
  static constexpr std::string_view expecting = "struct variant ResizeMode::Fixed";
  // The fit must be sent even though the member has a default; only anchor and transparentPad are
  // optional.
  static constexpr auto fields = std::tuple{req("width", &R::width), req("height", &R::height), req("fit", &R::fit),
                                            opt("anchor", &R::anchor), opt("transparentPad", &R::transparent_pad)};
};
template <>
struct Record<resize::Manual> {
  using R = resize::Manual;
  static constexpr std::string_view expecting = "struct variant ResizeMode::Manual";
  // The rectangle is required and the rest is optional, so a plain crop can be sent with four
  // numbers.
  static constexpr auto fields =
      std::tuple{req("left", &R::left),           req("top", &R::top),
                 req("width", &R::width),         req("height", &R::height),
                 opt("outputWidth", &R::output_width), opt("outputHeight", &R::output_height),
                 opt("rotate", &R::rotate),       opt("flipH", &R::flip_h),
                 opt("flipV", &R::flip_v),         opt("transparentPad", &R::transparent_pad)};
};
// The tag sits beside the fields of the chosen mode: {"kind": "scale", "percent": 50} is read as
// Scale with percent 50.
template <>
struct Tagged<std::variant<resize::Scale, resize::Edge, resize::Fixed, resize::Manual, resize::AutoCrop>> {
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view expecting = "internally tagged enum ResizeMode";
  static constexpr std::array<std::string_view, 5> names = {"scale", "edge", "fixed", "manual", "autoCrop"};
};
template <>
struct Read<resize::ResizeMode> {
  static Result<resize::ResizeMode> read(const Json& v, Source source) {
    // The source must be passed on, because it decides which forms of the tag are accepted. Both
    // methods read the inner variant and wrap it in ResizeMode.
    return source == Source::Value ? resize::ResizeMode::deserialize(v) : resize::ResizeMode::from_content(v);
  }
};
// The detail key is left out when a warning has none.
template <>
struct Write<resize::ResizeWarning, void> {
  // Written by hand to control the detail key. A bare warning comes out as {"code": "bitDepth"}.
  static OJson write(const resize::ResizeWarning& w) {
    OJson j;
    j["code"] = std::string(name_of(w.code));
    if (w.detail) j["detail"] = *w.detail;
    return j;
  }
};
template <>
struct TypeScript<resize::ResizeWarning, Direction::Write> : WarningTypeScript<resize::ResizeWarningCode> {};
template <>
struct Record<resize::ResizeOutcome> {
  using O = resize::ResizeOutcome;
  // Keys are camelCase while members are not, so each pair has to be kept in step by hand.
  static constexpr auto fields = std::tuple{
      field("input", &O::input),           field("output", &O::output),
      field("sourceFormat", &O::source_format), field("format", &O::format),
      field("bytesIn", &O::bytes_in),      field("bytesOut", &O::bytes_out),
      field("sourceWidth", &O::source_width), field("sourceHeight", &O::source_height),
      field("width", &O::width),           field("height", &O::height),
      field("quality", &O::quality),       field("lossless", &O::lossless),
      field("elapsedMs", &O::elapsed_ms),  field("warnings", &O::warnings)};
};
template <>
struct Record<resize::AlphaRect> {
  using R = resize::AlphaRect;
  static constexpr auto fields =
      std::tuple{field("x", &R::x), field("y", &R::y), field("width", &R::width), field("height", &R::height)};
};
template <>
struct Shape<resize::ResizeMode> {
  // Describes the inner variant, so the wrapper struct does not show up as a level of its own in
  // the JSON shape.
  static OJson describe() { return Shape<decltype(resize::ResizeMode::v)>::describe(); }
};
template <>
struct TypeScript<resize::ResizeMode, Direction::Read> : TypeScript<decltype(resize::ResizeMode::v), Direction::Read> {
};
template <>
struct Record<resize::ResizeRequest> {
  using R = resize::ResizeRequest;
  static constexpr std::string_view expecting = "struct ResizeRequest";
  // The format must be sent although the member defaults to Jpeg. The quality is stored as
  // received, so code that uses it has to apply the limits noted at the member.
  static constexpr auto fields =
      std::tuple{req("input", &R::input),       req("output", &R::output),
                 req("mode", &R::mode),         opt("withoutEnlargement", &R::without_enlargement),
                 opt("filter", &R::filter),     req("format", &R::format),
                 opt("quality", &R::quality),   opt("background", &R::background),
                 opt("overwrite", &R::overwrite)};
};
}  // namespace velmora::json
