/*
 * Holds plain values that carry a request in and its results out, followed by the tables that tie
 * members to JSON keys. Tables for records that are read mark entries with req or opt and name
 * what was expected; tables for results list entries with field. Enum texts are tied to
 * enumerators by position alone. A change to a member or an enumerator therefore needs the
 * matching change in its table.
 */
#pragma once
// Records of the face-mosaic tool: how faces are covered (style, shape, the global style and the
// per-region record), the two requests, the per-file outcome, the detected faces and the items of
// both batches, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/batch_item.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"

namespace velmora::mosaic {

inline constexpr std::string_view kDetectProgressEvent = "velmora://face-detect-progress";
inline constexpr std::string_view kMosaicProgressEvent = "velmora://face-mosaic-progress";

// The order is tied to the EnumNames arrays below: Solid is third here and "solid" is third there.
enum class MosaicStyle { Mosaic, Blur, Solid, Sticker };
enum class MosaicShape { Ellipse, RoundedRect, Rect };

// The same colour, 24, 24, 27, is what render_regions falls back to when a colour does not parse.
inline std::string default_solid_color() { return "#18181B"; }
// Also the last resort of render_regions when a sticker id is unknown.
inline std::string default_sticker_id() { return "smile"; }

// Kept as sent; every clamp is applied where the value is used.
struct MosaicGlobalStyle {
  // Style and shape apply to regions that set none of their own.
  MosaicStyle style = MosaicStyle::Mosaic;
  MosaicShape shape = MosaicShape::Ellipse;
  // Limited to 0..1 when drawing. It sets the mosaic's cell size and the blur's strength, and has
  // no effect on solid fills or stickers.
  double intensity = 0.45;
  // When true, cell size and blur grow with the smaller side of the padded box; otherwise they
  // depend on intensity alone.
  bool adaptive_scale = true;
  // A share of the region's width and height added on each side, limited to -0.1..0.5; a negative
  // value shrinks the box. At 0.15 a width of 100 becomes 130.
  double padding_ratio = 0.15;
  // A share of half the box's smaller side, limited to 0..0.45. If it comes to one pixel or less,
  // the edge is hard.
  double feather_ratio = 0;
  std::string color = default_solid_color();
  std::string sticker_id = default_sticker_id();
  // When it is not blank and its picture was loaded, it wins over any sticker_id, even one set on
  // the region.
  std::optional<std::string> custom_sticker_path;
  bool follow_face_roll = true;
  // Limited to 0.35..0.99 when used, and applied to detected faces only.
  double min_confidence = 0.6;
  // Part of the manager's cache key, so the two settings never share a cached detection.
  bool high_recall = false;

  // The pipeline's step configuration, already parsed into a generic value.
  static Result<MosaicGlobalStyle> from_content(const Json& value);
};

// A box in pixels of the decoded image, with x and y at its top left corner. A box with a side
// under 1 or a value that is not finite is not drawn.
struct MosaicRegion {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  // Degrees, turned clockwise on screen. Only stickers follow it, and only while follow_face_roll
  // is set.
  double roll_deg = 0;
  // These four override the global style for this region; an empty one falls back to it, and so
  // does a blank sticker id or path.
  std::optional<MosaicShape> shape;
  std::optional<MosaicStyle> style;
  std::optional<std::string> sticker_id;
  std::optional<std::string> custom_sticker_path;
};

struct FaceMosaicRequest {
  PathString input;
  PathString output;
  MosaicGlobalStyle global_style;
  // An empty list differs from none: nothing is detected, and the picture is written uncovered
  // with a NoRegionsApplied warning.
  std::optional<std::vector<MosaicRegion>> regions;  // none: detect the faces
  imaging::OutputFormat format = imaging::OutputFormat::Jpeg;
  std::uint8_t quality = 92;  // clamped to 10..100 when used
  std::optional<std::string> background;
  bool overwrite = false;
};

// Has no output, format or quality because the answer is always PNG bytes.
struct FaceMosaicCopyRequest {
  PathString input;
  MosaicGlobalStyle global_style;
  std::optional<std::vector<MosaicRegion>> regions;
};

// Notes on a file that was still written; failures travel as errors instead.
enum class FaceMosaicWarning { AlphaFlattened, NoRegionsApplied };

struct FaceMosaicOutcome {
  std::string input;
  // Converted to valid UTF-8, so it may not match the path on disk byte for byte.
  std::string output;
  imaging::SourceFormat source_format = imaging::SourceFormat::Jpeg;
  imaging::OutputFormat format = imaging::OutputFormat::Jpeg;
  // The size of the source file's encoded bytes, not of its decoded pixels.
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Counts the regions handed to the renderer, including those it passes over as too small.
  std::uint64_t region_count = 0;
  std::uint64_t elapsed_ms = 0;
  std::vector<FaceMosaicWarning> warnings;
};

using FaceMosaicBatchItem = velmora::BatchItem<FaceMosaicOutcome>;

struct FacePoint {
  double x = 0;
  double y = 0;
};

struct DetectedFace {
  std::string id;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double confidence = 0;
  double roll_deg = 0;
  std::vector<FacePoint> landmarks;  // the detector's six, in its order (eyes first)
};

struct FaceDetectionResult {
  std::string path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<DetectedFace> faces;  // largest first
  std::uint64_t elapsed_ms = 0;
  bool cached = false;
};

// Ends in one of three states: a detection, an error, or cancelled with neither. run_detect_batch
// fills it by position, so the member order must stay as it is.
struct FaceDetectBatchItem {
  std::size_t index = 0;
  std::string path;
  std::optional<FaceDetectionResult> detection;
  std::optional<std::string> error;
  bool cancelled = false;
};

}  // namespace velmora::mosaic

namespace velmora::json {

template <>
struct EnumNames<mosaic::MosaicStyle> {
  // Indexed by the enumerator's value, so a new style needs its text at the same place.
  static constexpr std::array<std::string_view, 4> names = {"mosaic", "blur", "solid", "sticker"};
};
template <>
struct EnumNames<mosaic::MosaicShape> {
  static constexpr std::array<std::string_view, 3> names = {"ellipse", "roundedRect", "rect"};
};
template <>
struct EnumNames<mosaic::FaceMosaicWarning> {
  static constexpr std::array<std::string_view, 2> names = {"alphaFlattened", "noRegionsApplied"};
};

template <>
struct Record<mosaic::MosaicGlobalStyle> {
  using R = mosaic::MosaicGlobalStyle;
  static constexpr std::string_view expecting = "struct MosaicGlobalStyle";
  static constexpr auto fields = std::tuple{opt("style", &R::style),
                                            opt("shape", &R::shape),
                                            opt("intensity", &R::intensity),
                                            opt("adaptiveScale", &R::adaptive_scale),
                                            opt("paddingRatio", &R::padding_ratio),
                                            opt("featherRatio", &R::feather_ratio),
                                            opt("color", &R::color),
                                            opt("stickerId", &R::sticker_id),
                                            opt("customStickerPath", &R::custom_sticker_path),
                                            opt("followFaceRoll", &R::follow_face_roll),
                                            opt("minConfidence", &R::min_confidence),
                                            opt("highRecall", &R::high_recall)};
};
template <>
struct Record<mosaic::MosaicRegion> {
  using R = mosaic::MosaicRegion;
  static constexpr std::string_view expecting = "struct MosaicRegion";
  // Only the box itself is marked req; a region can be sent as four numbers and take the rest from
  // the global style.
  static constexpr auto fields = std::tuple{req("x", &R::x),
                                            req("y", &R::y),
                                            req("width", &R::width),
                                            req("height", &R::height),
                                            opt("rollDeg", &R::roll_deg),
                                            opt("shape", &R::shape),
                                            opt("style", &R::style),
                                            opt("stickerId", &R::sticker_id),
                                            opt("customStickerPath", &R::custom_sticker_path)};
};
template <>
struct Record<mosaic::FaceMosaicRequest> {
  using R = mosaic::FaceMosaicRequest;
  static constexpr std::string_view expecting = "struct FaceMosaicRequest";
  // The format is marked req although its member starts as Jpeg, so a caller has to name it.
  static constexpr auto fields = std::tuple{
      req("input", &R::input),           req("output", &R::output),      opt("globalStyle", &R::global_style),
      opt("regions", &R::regions),       req("format", &R::format),      opt("quality", &R::quality),
      opt("background", &R::background), opt("overwrite", &R::overwrite)};
};
template <>
struct Record<mosaic::FaceMosaicCopyRequest> {
  using R = mosaic::FaceMosaicCopyRequest;
  static constexpr std::string_view expecting = "struct FaceMosaicCopyRequest";
  static constexpr auto fields =
      std::tuple{req("input", &R::input), opt("globalStyle", &R::global_style), opt("regions", &R::regions)};
};

template <>
struct Record<mosaic::FaceMosaicOutcome> {
  using O = mosaic::FaceMosaicOutcome;
  static constexpr auto fields = std::tuple{
      field("input", &O::input),          field("output", &O::output),    field("sourceFormat", &O::source_format),
      field("format", &O::format),        field("bytesIn", &O::bytes_in), field("bytesOut", &O::bytes_out),
      field("width", &O::width),          field("height", &O::height),    field("regionCount", &O::region_count),
      field("elapsedMs", &O::elapsed_ms), field("warnings", &O::warnings)};
};
template <>
struct Record<mosaic::FacePoint> {
  using P = mosaic::FacePoint;
  static constexpr auto fields = std::tuple{field("x", &P::x), field("y", &P::y)};
};
template <>
struct Record<mosaic::DetectedFace> {
  using F = mosaic::DetectedFace;
  // The box and rollDeg use the same keys as MosaicRegion, so a detected face's geometry can be
  // sent back as a region without renaming.
  static constexpr auto fields = std::tuple{field("id", &F::id),
                                            field("x", &F::x),
                                            field("y", &F::y),
                                            field("width", &F::width),
                                            field("height", &F::height),
                                            field("confidence", &F::confidence),
                                            field("rollDeg", &F::roll_deg),
                                            field("landmarks", &F::landmarks)};
};
template <>
struct Record<mosaic::FaceDetectionResult> {
  using R = mosaic::FaceDetectionResult;
  static constexpr auto fields =
      std::tuple{field("path", &R::path),   field("width", &R::width),          field("height", &R::height),
                 field("faces", &R::faces), field("elapsedMs", &R::elapsed_ms), field("cached", &R::cached)};
};
template <>
struct Record<mosaic::FaceDetectBatchItem> {
  using B = mosaic::FaceDetectBatchItem;
  // The keys carry all three end states, so a reader should look at cancelled and error before
  // expecting a detection.
  static constexpr auto fields =
      std::tuple{field("index", &B::index), field("path", &B::path), field("detection", &B::detection),
                 field("error", &B::error), field("cancelled", &B::cancelled)};
};

}  // namespace velmora::json
