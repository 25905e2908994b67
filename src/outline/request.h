/*
 * Holds plain data with default values and, in a second namespace, the tables that map it to JSON:
 * a Record specialization for a struct, an EnumNames specialization for an enum. The settings
 * nest: an export or copy request contains an OutlineConfig, which contains the shadow and offset
 * groups, so the tables of the inner types serve the outer ones. What is read is listed with opt
 * or req and carries an expecting text, while the answers are listed with field. A member that is
 * missing from its table has no JSON key, so struct and table must change together.
 */
#pragma once
// Records of the sticker-outline tool: the style settings with their defaults, the four requests,
// and the answers (prepare, contours, export outcome, batch item, progress event), with their JSON
// forms. Nothing is range-checked when read: each consumer clamps what it uses.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch_item.h"
#include "core/json_write.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"

namespace velmora::outline {

// Sender and listener must agree on this exact text; a change here has to be made on the listening
// side too.
inline constexpr std::string_view kProgressEvent = "velmora://outline-progress";
inline constexpr std::string_view kDefaultModelId = "remove-bg-birefnet-lite-fp16";
inline constexpr std::string_view kPreviewDirName = "outline-preview";

// These colours are shared defaults: white is the start value of the band, the dash base and the
// background, so changing it changes three settings at once. They use the same #RRGGBB text as the
// colours written out in the shadow and offset groups.
inline constexpr std::string_view default_white = "#FFFFFF";
inline constexpr std::string_view default_near_black = "#111111";
inline constexpr std::string_view default_ink = "#18181B";

// The order matters: the EnumNames table further down pairs its texts with these values by
// position, so a style inserted in the middle needs its name inserted at the same place.
enum class OutlineStyle { Solid, Double, Dashed, Glow };
// Paired by position with "autoPad" and "keepOriginal" below.
enum class OutlineCanvasMode { AutoPad, KeepOriginal };
enum class OutlineBackgroundMode { Transparent, Solid };

// The ratios are fractions of a reference length, not pixels, so one setting suits images of
// different sizes. On a reference of 1000 pixels the defaults give a distance of 14 and a blur of
// 24. Unlike the offset group, this one starts enabled.
struct OutlineShadowConfig {
  bool enabled = true;
  // In degrees, so it needs converting before it goes to the standard trigonometric functions,
  // which take radians.
  float angle_deg = 135.0f;
  float distance_ratio = 0.014f;
  float blur_ratio = 0.024f;
  float opacity = 0.28f;
  std::string color = "#000000";
};

// Starts disabled, yet with usable shifts and a colour, so a request that only sets enabled to
// true still has a complete set of values. The two axes have their own ratios and can differ.
struct OutlineOffsetConfig {
  bool enabled = false;
  float offset_x_ratio = 0.022f;
  float offset_y_ratio = 0.022f;
  std::string color = "#FF4D4F";
};

// One flat record holds the settings of all four styles side by side, so switching the style does
// not discard what was set for another one. The lengths are ratios, which is why the functions
// that turn them into pixels take a reference size R beside the config. The defaults alone form a
// complete configuration: a solid white band with a shadow, no offset silhouette and a transparent
// background.
struct OutlineConfig {
  bool auto_cutout = true;
  bool denoise = true;
  // This default, like those of auto_cutout and denoise, is repeated in the prepare and contour
  // requests. Keep the copies equal, or requests that leave the keys out would ask for different
  // preparations of the same input.
  float smoothness = 0.35f;
  OutlineStyle style = OutlineStyle::Solid;
  float width_ratio = 0.032f;
  // Braces are needed: the std::string constructor that takes a string_view is explicit, so
  // writing "= default_white" would not compile.
  std::string color{default_white};
  float gap_ratio = 0.0f;
  float feather_ratio = 0.0f;
  float outer_width_ratio = 0.018f;
  std::string outer_color{default_near_black};
  // The five dash ratios from here on correspond to the five lengths of DashGeometry, which
  // dash_geometry() fills for a given R.
  float dash_base_width_ratio = 0.022f;
  std::string dash_base_color{default_white};
  float dash_offset_ratio = 0.01f;
  float dash_stroke_ratio = 0.007f;
  // Length and gap together make one period: 0.028 + 0.018 = 0.046, or 46 pixels on a reference of
  // 1000.
  float dash_length_ratio = 0.028f;
  float dash_gap_ratio = 0.018f;
  std::string dash_color{default_ink};
  float glow_radius_ratio = 0.06f;
  float glow_intensity = 0.85f;
  bool glow_core_edge = true;
  // The nested groups bring their own defaults, so a default OutlineConfig has the shadow on and
  // the offset silhouette off.
  OutlineShadowConfig shadow;
  OutlineOffsetConfig offset;
  OutlineCanvasMode canvas_mode = OutlineCanvasMode::AutoPad;
  float extra_padding_ratio = 0.02f;
  OutlineBackgroundMode background_mode = OutlineBackgroundMode::Transparent;
  std::string background_color{default_white};
};

// Carries only the settings that prepare the image, without style, colours or canvas. The same
// three settings also sit in OutlineConfig for the export and copy requests.
struct OutlinePrepareRequest {
  PathString input;
  bool auto_cutout = true;
  bool denoise = true;
  float smoothness = 0.35f;
  // Optional, so that a request naming no model stays distinct from one that gives an empty name.
  std::optional<std::string> model_id;
};

// Has the same preparation settings as OutlinePrepareRequest but no model_id, so a caller cannot
// name a model here.
struct OutlineContourRequest {
  PathString input;
  bool auto_cutout = true;
  bool denoise = true;
  float smoothness = 0.35f;
  // The 0 is only the value of a record built in C++: the JSON table lists this key with req,
  // unlike the other settings.
  float contour_offset_ratio = 0.0f;
};

// Adds to the style settings what writing a file needs: a destination, a format and a quality.
// Overwriting starts off, so replacing a file has to be asked for.
struct OutlineExportRequest {
  PathString input;
  PathString output;
  bool overwrite = false;
  OutlineConfig config;
  imaging::OutputFormat format = imaging::OutputFormat::Png;
  // Eight bits admit values up to 255, so a reader of this field cannot take 100 as the upper
  // limit without clamping.
  std::uint8_t quality = 92;
  std::optional<std::string> model_id;
};

// The export request without output, overwrite, format and quality: it names no destination file.
struct OutlineCopyRequest {
  PathString input;
  OutlineConfig config;
  std::optional<std::string> model_id;
};

// Corner and size, not two corners: the right edge is x + width, exclusive. A default box has zero
// size and so covers nothing.
struct OutlineBox {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Reports several sizes that must not be mixed up: the source, the work canvas and the preview
// each have their own width and height. The previews are given as paths, so the pixels themselves
// do not travel in the JSON.
struct OutlinePrepareResponse {
  std::string input;
  imaging::SourceFormat source_format = imaging::SourceFormat::Png;
  // 64 bits wide, since a 32-bit count would wrap at 4 GiB.
  std::uint64_t bytes_in = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  bool has_source_alpha = false;
  std::uint32_t ref_dim = 0;
  OutlineBox bbox;
  std::uint32_t pad_px = 0;
  std::uint32_t work_width = 0;
  std::uint32_t work_height = 0;
  std::uint32_t preview_width = 0;
  std::uint32_t preview_height = 0;
  float max_distance_px = 0;
  std::string fg_preview_path;
  std::string sdf_preview_path;
  std::uint64_t elapsed_ms = 0;
  bool cached = false;
};

// A point is [x, y] in fractions of the work canvas; a loop is closed (the first point not repeated).
using ContourLoop = std::vector<std::vector<float>>;

// Wraps the list in a record so that the JSON answer is an object with a "loops" key rather than a
// bare array. An empty list is the default.
struct OutlineContourResponse {
  std::vector<ContourLoop> loops;
};

// Describes one finished export. Source and output have separate formats and sizes because an
// export can convert the format, and padding can change the dimensions.
struct OutlineExportOutcome {
  std::string input;
  std::string output;
  imaging::SourceFormat source_format = imaging::SourceFormat::Png;
  imaging::OutputFormat output_format = imaging::OutputFormat::Png;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t elapsed_ms = 0;
  bool reused_cache = false;
};

using OutlineBatchItem = BatchItem<OutlineExportOutcome>;

// The index ties an event to its batch item, which the input text alone could not do if the same
// path occurred twice. Outcome and error are both optional because a Running event, the default
// phase, has neither to report yet.
struct OutlineProgress {
  std::size_t index = 0;
  std::string input;
  BatchPhase phase = BatchPhase::Running;
  std::optional<OutlineExportOutcome> outcome;
  std::optional<std::string> error;
};

}  // namespace velmora::outline

namespace velmora::json {
// The texts are looked up by enumerator value, so they must stand in declaration order: Dashed has
// the value 2 and names[2] is "dashed". A new style needs both a new text and a larger array size.
template <>
struct EnumNames<outline::OutlineStyle> {
  static constexpr std::array<std::string_view, 4> names = {"solid", "double", "dashed", "glow"};
};
template <>
struct EnumNames<outline::OutlineCanvasMode> {
  static constexpr std::array<std::string_view, 2> names = {"autoPad", "keepOriginal"};
};
template <>
struct EnumNames<outline::OutlineBackgroundMode> {
  static constexpr std::array<std::string_view, 2> names = {"transparent", "solid"};
};
// The keys are camelCase and the members snake_case, so the pairing is written out by hand;
// renaming a member leaves the JSON key as it is, while changing a key text changes the format
// callers use.
template <>
struct Record<outline::OutlineShadowConfig> {
  using S = outline::OutlineShadowConfig;
  static constexpr std::string_view expecting = "struct OutlineShadowConfig";
  static constexpr auto fields = std::tuple{
      opt("enabled", &S::enabled),      opt("angleDeg", &S::angle_deg), opt("distanceRatio", &S::distance_ratio),
      opt("blurRatio", &S::blur_ratio), opt("opacity", &S::opacity),    opt("color", &S::color)};
};
template <>
struct Record<outline::OutlineOffsetConfig> {
  using O = outline::OutlineOffsetConfig;
  static constexpr std::string_view expecting = "struct OutlineOffsetConfig";
  static constexpr auto fields = std::tuple{opt("enabled", &O::enabled), opt("offsetXRatio", &O::offset_x_ratio),
                                            opt("offsetYRatio", &O::offset_y_ratio), opt("color", &O::color)};
};
// Lists every member of OutlineConfig with opt. The shadow and offset entries are records
// themselves and rely on the two specializations above, which must be declared before anything
// instantiates Record for those types.
template <>
struct Record<outline::OutlineConfig> {
  using C = outline::OutlineConfig;
  static constexpr std::string_view expecting = "struct OutlineConfig";
  static constexpr auto fields = std::tuple{opt("autoCutout", &C::auto_cutout),
                                            opt("denoise", &C::denoise),
                                            opt("smoothness", &C::smoothness),
                                            opt("style", &C::style),
                                            opt("widthRatio", &C::width_ratio),
                                            opt("color", &C::color),
                                            opt("gapRatio", &C::gap_ratio),
                                            opt("featherRatio", &C::feather_ratio),
                                            opt("outerWidthRatio", &C::outer_width_ratio),
                                            opt("outerColor", &C::outer_color),
                                            opt("dashBaseWidthRatio", &C::dash_base_width_ratio),
                                            opt("dashBaseColor", &C::dash_base_color),
                                            opt("dashOffsetRatio", &C::dash_offset_ratio),
                                            opt("dashStrokeRatio", &C::dash_stroke_ratio),
                                            opt("dashLengthRatio", &C::dash_length_ratio),
                                            opt("dashGapRatio", &C::dash_gap_ratio),
                                            opt("dashColor", &C::dash_color),
                                            opt("glowRadiusRatio", &C::glow_radius_ratio),
                                            opt("glowIntensity", &C::glow_intensity),
                                            opt("glowCoreEdge", &C::glow_core_edge),
                                            opt("shadow", &C::shadow),
                                            opt("offset", &C::offset),
                                            opt("canvasMode", &C::canvas_mode),
                                            opt("extraPaddingRatio", &C::extra_padding_ratio),
                                            opt("backgroundMode", &C::background_mode),
                                            opt("backgroundColor", &C::background_color)};
};
// Only the input is listed with req; the preparation settings have defaults in the struct.
template <>
struct Record<outline::OutlinePrepareRequest> {
  using R = outline::OutlinePrepareRequest;
  static constexpr std::string_view expecting = "struct OutlinePrepareRequest";
  static constexpr auto fields =
      std::tuple{req("input", &R::input), opt("autoCutout", &R::auto_cutout), opt("denoise", &R::denoise),
                 opt("smoothness", &R::smoothness), opt("modelId", &R::model_id)};
};
template <>
struct Record<outline::OutlineContourRequest> {
  using R = outline::OutlineContourRequest;
  static constexpr std::string_view expecting = "struct OutlineContourRequest";
  // Two req entries here: the input and the contour offset.
  static constexpr auto fields =
      std::tuple{req("input", &R::input), opt("autoCutout", &R::auto_cutout), opt("denoise", &R::denoise),
                 opt("smoothness", &R::smoothness), req("contourOffsetRatio", &R::contour_offset_ratio)};
};
template <>
struct Record<outline::OutlineExportRequest> {
  using R = outline::OutlineExportRequest;
  static constexpr std::string_view expecting = "struct OutlineExportRequest";
  // Input and output are req. The config is opt as a whole, and its own keys are opt as well, so a
  // partial style can be given.
  static constexpr auto fields =
      std::tuple{req("input", &R::input),     req("output", &R::output), opt("overwrite", &R::overwrite),
                 opt("config", &R::config),   opt("format", &R::format), opt("quality", &R::quality),
                 opt("modelId", &R::model_id)};
};
template <>
struct Record<outline::OutlineCopyRequest> {
  using R = outline::OutlineCopyRequest;
  static constexpr std::string_view expecting = "struct OutlineCopyRequest";
  static constexpr auto fields =
      std::tuple{req("input", &R::input), opt("config", &R::config), opt("modelId", &R::model_id)};
};
// No expecting text from here on: the remaining records are answers.
template <>
struct Record<outline::OutlineBox> {
  using B = outline::OutlineBox;
  static constexpr auto fields =
      std::tuple{field("x", &B::x), field("y", &B::y), field("width", &B::width), field("height", &B::height)};
};
template <>
struct Record<outline::OutlinePrepareResponse> {
  using P = outline::OutlinePrepareResponse;
  // The entry for bbox is a record in its own right and uses the OutlineBox table above.
  static constexpr auto fields = std::tuple{field("input", &P::input),
                                            field("sourceFormat", &P::source_format),
                                            field("bytesIn", &P::bytes_in),
                                            field("sourceWidth", &P::source_width),
                                            field("sourceHeight", &P::source_height),
                                            field("hasSourceAlpha", &P::has_source_alpha),
                                            field("refDim", &P::ref_dim),
                                            field("bbox", &P::bbox),
                                            field("padPx", &P::pad_px),
                                            field("workWidth", &P::work_width),
                                            field("workHeight", &P::work_height),
                                            field("previewWidth", &P::preview_width),
                                            field("previewHeight", &P::preview_height),
                                            field("maxDistancePx", &P::max_distance_px),
                                            field("fgPreviewPath", &P::fg_preview_path),
                                            field("sdfPreviewPath", &P::sdf_preview_path),
                                            field("elapsedMs", &P::elapsed_ms),
                                            field("cached", &P::cached)};
};
template <>
struct Record<outline::OutlineContourResponse> {
  using C = outline::OutlineContourResponse;
  static constexpr auto fields = std::tuple{field("loops", &C::loops)};
};
// Also serves OutlineProgress, whose outcome holds this record.
template <>
struct Record<outline::OutlineExportOutcome> {
  using O = outline::OutlineExportOutcome;
  static constexpr auto fields = std::tuple{field("input", &O::input),
                                            field("output", &O::output),
                                            field("sourceFormat", &O::source_format),
                                            field("outputFormat", &O::output_format),
                                            field("bytesIn", &O::bytes_in),
                                            field("bytesOut", &O::bytes_out),
                                            field("sourceWidth", &O::source_width),
                                            field("sourceHeight", &O::source_height),
                                            field("width", &O::width),
                                            field("height", &O::height),
                                            field("elapsedMs", &O::elapsed_ms),
                                            field("reusedCache", &O::reused_cache)};
};
template <>
struct Record<outline::OutlineProgress> {
  using P = outline::OutlineProgress;
  // The outcome and error entries point at optionals, which may both be empty.
  static constexpr auto fields =
      std::tuple{field("index", &P::index), field("input", &P::input), field("phase", &P::phase),
                 field("outcome", &P::outcome), field("error", &P::error)};
};
}  // namespace velmora::json
