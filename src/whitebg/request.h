/*
 * Defines the settings and messages of the white-background tool and binds each message to its
 * JSON field names. Framing holds the composition settings once, and both the batch request and
 * the pipeline step inherit it. The records that are read list their fields with req or opt and
 * carry an expecting text; those that are only written use field. A new member therefore needs an
 * entry in its record list as well, or it stays out of the JSON.
 */
#pragma once
// Records of the white-background tool: the batch request, the preparation request, the
// pipeline step's settings, the answers, the progress event and the batch item, with their JSON
// forms. Reading is lenient (defaults for everything but the paths); values are clamped only
// where the composition uses them.

#include <cstdint>
#include <optional>
#include <string>

#include "core/batch_item.h"
#include "core/json_write.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"

namespace velmora::whitebg {

inline constexpr std::string_view kProgressEvent = "velmora://white-bg-progress";
// Also named in the preparation's error when a cut-out is wanted and no model path was given.
inline constexpr std::string_view kDefaultModelId = "remove-bg-birefnet-lite-fp16";
inline constexpr std::string_view kPreviewFolder = "white-bg-preview";

// The order is tied to the JSON names further down, which are matched by position: Portrait34 is
// the fourth here and "portrait34" the fourth there. A new preset needs its name at the same
// place.
enum class CanvasPreset { Square1200, Square800, Square2000, Portrait34, Original };
enum class ShadowMode { FlatLay, None };

// What the composition reads, shared by the batch request and the pipeline step.
struct Framing {
  CanvasPreset canvas_preset = CanvasPreset::Square1200;
  // Share of the canvas the subject is fitted into; 0.76 leaves about a quarter of the limiting
  // side free.
  float content_ratio = 0.76f;
  // Zero for both offsets leaves the subject centred.
  float offset_x = 0;
  float offset_y = 0;
  // Stays text in this record, while the compositing functions take an Rgb, so it has to be
  // converted before they are called.
  std::string background_color = "#FFFFFF";
  // With None the four light and shadow values below have no effect on the image.
  ShadowMode shadow_mode = ShadowMode::None;
  // In degrees; the shadow code uses only its sine and cosine, so 315 and -45 give the same
  // direction.
  float light_azimuth = 315;
  // In degrees, limited to 15 to 85 when the shadow is rendered. A lower light throws the shadow
  // further from the subject.
  float light_elevation = 62;
  // Limited to 0 to 1 when rendered; at 0.001 or less no shadow is drawn.
  float shadow_intensity = 0.58f;
  // Limited to 0 to 1 when rendered. It widens the blur of the shadow layers and does not move
  // them; 0 still leaves some blur.
  float shadow_softness = 0.48f;
};

// Has no paths, format or quality, because the pipeline step takes an image in memory and returns
// one.
struct WhiteBgStepConfig : Framing {
  bool auto_cutout = true;
};

// One batch item's worth of settings. The framing applies to the canvas, while format and quality
// concern the encoded file.
struct WhiteBgRequest : Framing {
  PathString input;
  PathString output;
  bool overwrite = false;
  bool auto_cutout = true;
  imaging::OutputFormat format = imaging::OutputFormat::Jpeg;
  std::uint8_t quality = 92;
  std::optional<std::string> cutout_model_id;  // none: the default model
};

// Carries no framing: the cached foreground does not depend on canvas, colour or shadow, so
// changing those needs no new preparation.
struct WhiteBgPrepareRequest {
  PathString input;
  bool auto_cutout = true;
  std::optional<std::string> cutout_model_id;
};

// The crop size is that of the full foreground, not of the preview file. A crop 3000 pixels wide
// is reported as 3000 although its PNG is only 1024 wide.
struct WhiteBgPrepareResponse {
  std::string input;
  imaging::SourceFormat source_format = imaging::SourceFormat::Png;
  std::uint64_t bytes_in = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  std::uint32_t crop_width = 0;
  std::uint32_t crop_height = 0;
  std::string cutout_preview_path;
  // Measured around the whole preparation, so on a cache hit it covers just the lookup and any
  // preview that had to be written.
  std::uint64_t elapsed_ms = 0;
  // Stays true when the foreground came from the cache but its preview had to be written anew.
  bool cached = false;
};

struct WhiteBgOutcome {
  std::string input;
  std::string output;
  imaging::SourceFormat source_format = imaging::SourceFormat::Png;
  imaging::OutputFormat output_format = imaging::OutputFormat::Jpeg;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t elapsed_ms = 0;
  bool reused_cache = false;
};

// Starts as Running with no outcome and no error. Nothing in the type ties the two optionals to
// the phase, so whoever fills it in must keep them consistent.
struct WhiteBgProgress {
  std::size_t index = 0;
  std::string input;
  BatchPhase phase = BatchPhase::Running;
  std::optional<WhiteBgOutcome> outcome;
  std::optional<std::string> error;
};

using WhiteBgBatchItem = BatchItem<WhiteBgOutcome>;

}  // namespace velmora::whitebg

namespace velmora::json {
// The array length is fixed at five: a sixth name would not compile, but a forgotten one would
// silently become an empty name.
template <>
struct EnumNames<whitebg::CanvasPreset> {
  static constexpr std::array<std::string_view, 5> names = {"square1200", "square800", "square2000", "portrait34",
                                                            "original"};
};
// flatLay comes first because the enum lists it first; the default of none is set by the member
// initialiser in Framing, not by this order.
template <>
struct EnumNames<whitebg::ShadowMode> {
  static constexpr std::array<std::string_view, 2> names = {"flatLay", "none"};
};
// Every field is optional, so an empty object gives the defaults: cut-out on, square1200, share
// 0.76 and no shadow.
template <>
struct Record<whitebg::WhiteBgStepConfig> {
  using C = whitebg::WhiteBgStepConfig;
  static constexpr std::string_view expecting = "struct WhiteBgStepConfig";
  // A pointer such as &C::canvas_preset names an inherited member, so its type belongs to Framing,
  // not to C; opt has to accept both kinds in one list.
  static constexpr auto fields = std::tuple{opt("autoCutout", &C::auto_cutout),
                                            opt("canvasPreset", &C::canvas_preset),
                                            opt("contentRatio", &C::content_ratio),
                                            opt("offsetX", &C::offset_x),
                                            opt("offsetY", &C::offset_y),
                                            opt("backgroundColor", &C::background_color),
                                            opt("shadowMode", &C::shadow_mode),
                                            opt("lightAzimuth", &C::light_azimuth),
                                            opt("lightElevation", &C::light_elevation),
                                            opt("shadowIntensity", &C::shadow_intensity),
                                            opt("shadowSoftness", &C::shadow_softness)};
};
// Repeats the framing fields of the step's record, because inheritance does not carry over to
// these lists. A field added to Framing must be entered in both.
template <>
struct Record<whitebg::WhiteBgRequest> {
  using R = whitebg::WhiteBgRequest;
  static constexpr std::string_view expecting = "struct WhiteBgRequest";
  // Only the two paths are required; leaving out either one is an error, while any other missing
  // field keeps its default.
  static constexpr auto fields = std::tuple{req("input", &R::input),
                                            req("output", &R::output),
                                            opt("overwrite", &R::overwrite),
                                            opt("autoCutout", &R::auto_cutout),
                                            opt("canvasPreset", &R::canvas_preset),
                                            opt("contentRatio", &R::content_ratio),
                                            opt("offsetX", &R::offset_x),
                                            opt("offsetY", &R::offset_y),
                                            opt("backgroundColor", &R::background_color),
                                            opt("shadowMode", &R::shadow_mode),
                                            opt("lightAzimuth", &R::light_azimuth),
                                            opt("lightElevation", &R::light_elevation),
                                            opt("shadowIntensity", &R::shadow_intensity),
                                            opt("shadowSoftness", &R::shadow_softness),
                                            opt("format", &R::format),
                                            opt("quality", &R::quality),
                                            opt("cutoutModelId", &R::cutout_model_id)};
};
template <>
struct Record<whitebg::WhiteBgPrepareRequest> {
  using R = whitebg::WhiteBgPrepareRequest;
  static constexpr std::string_view expecting = "struct WhiteBgPrepareRequest";
  static constexpr auto fields = std::tuple{req("input", &R::input), opt("autoCutout", &R::auto_cutout),
                                            opt("cutoutModelId", &R::cutout_model_id)};
};
// The quoted names are what readers of the answer see. Renaming a C++ member is harmless, but
// changing a string here breaks them.
template <>
struct Record<whitebg::WhiteBgPrepareResponse> {
  using P = whitebg::WhiteBgPrepareResponse;
  static constexpr auto fields = std::tuple{field("input", &P::input),
                                            field("sourceFormat", &P::source_format),
                                            field("bytesIn", &P::bytes_in),
                                            field("sourceWidth", &P::source_width),
                                            field("sourceHeight", &P::source_height),
                                            field("cropWidth", &P::crop_width),
                                            field("cropHeight", &P::crop_height),
                                            field("cutoutPreviewPath", &P::cutout_preview_path),
                                            field("elapsedMs", &P::elapsed_ms),
                                            field("cached", &P::cached)};
};
template <>
struct Record<whitebg::WhiteBgOutcome> {
  using O = whitebg::WhiteBgOutcome;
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
// The outcome is nested through its own record above, so a change there also changes this event.
template <>
struct Record<whitebg::WhiteBgProgress> {
  using P = whitebg::WhiteBgProgress;
  static constexpr auto fields =
      std::tuple{field("index", &P::index), field("input", &P::input), field("phase", &P::phase),
                 field("outcome", &P::outcome), field("error", &P::error)};
};
}  // namespace velmora::json
