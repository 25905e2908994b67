/*
 * Defines the editor's records as plain structs, then binds each to its JSON keys through
 * specialisations in velmora::json. A member's initial value is what remains when an optional key
 * is absent. The resize and loop choices are variants told apart in JSON by a tag key. Enum values
 * and variant alternatives are tied to their JSON names by position alone, so a change of order on
 * one side must be made on the other.
 */
#pragma once
// Records of the GIF editor: the edit parameters every GIF job carries, the export and frame-split
// requests, the command arguments and the two answers, with their JSON forms. The readers check
// types and ranges only; every value is bounded where it takes effect (render pass, pipeline).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json_shape.h"
#include "core/json_typescript.h"
#include "core/json_write.h"
#include "imaging/pixel_rect.h"

namespace velmora::gif {

using GifCropRect = imaging::PixelRect;

// Keeps the size. As the first alternative it is also what a default GifResizeSpec holds.
struct ResizeNone {};
// The height follows in proportion. The render pass brings the width into 1 to 8192, so 0 asks for
// one pixel.
struct ResizeWidth {
  std::uint32_t width = 0;
};
// The width follows in proportion, with the same bounds on the height.
struct ResizeHeight {
  std::uint32_t height = 0;
};
// Fits the picture into a square of this side, keeping its proportions.
struct ResizeMaxEdge {
  std::uint32_t max_edge = 0;
};
// Sets both sides independently, so the picture may be stretched.
struct ResizeExact {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
using GifResizeSpec = std::variant<ResizeNone, ResizeWidth, ResizeHeight, ResizeMaxEdge, ResizeExact>;

// Keeps the loop count of the file being rendered. It is the default, being the first alternative.
struct LoopKeep {};
struct LoopForever {};
// Rendered by leaving the loop count out of the file, just as a LoopCount of 0 or 1 is.
struct LoopOnce {};
struct LoopCount {
  std::uint16_t times = 0;  // plays in all; 0 and 1 both play once
};
using GifLoopMode = std::variant<LoopKeep, LoopForever, LoopOnce, LoopCount>;

// The JSON reader casts from GifPlaybackOrderName, so these three must keep the same order and
// values as the first three there.
enum class GifPlaybackOrder { Forward, Reverse, PingPong };

// The order must match the names in EnumNames<GifSplitFormat> below.
enum class GifSplitFormat { Png, Jpg, Gif, Webp };

// In time, the trim applies first, then the playback order, the skip, and last the speed with the
// frame rate cap. In the picture, the crop applies first, then the turn, the flips and the resize.
struct GifEditParams {
  // In pixels of the source screen, before any turn or resize; a part outside the screen is cut
  // off.
  std::optional<GifCropRect> crop;
  // Clockwise; other angles go to the nearest quarter turn, so 100 acts as 90.
  std::uint16_t rotate_deg = 0;
  // Both flips act on the picture as already turned.
  bool flip_h = false;
  bool flip_v = false;
  GifResizeSpec resize;
  // Counts from 0. If it lies after the end, the two are swapped.
  std::uint64_t trim_start = 0;
  // 0 means the first frame, not the end of the clip, so the two defaults together select a single
  // frame.
  std::uint64_t trim_end = 0;  // inclusive
  // Has an effect only while `playback_order` is Forward; ping-pong ignores it.
  bool reverse = false;
  GifPlaybackOrder playback_order = GifPlaybackOrder::Forward;
  // Divides the delays, so 2 halves them. Bounded to 0.25 to 4.
  double speed = 1.0;
  // Shows one frame out of this many, from 1 to 4, for their summed time; 0 acts as 1.
  std::uint8_t frame_skip = 1;
  // 0 acts like no cap. Delays are whole hundredths, so the real rate can be lower than the cap.
  std::optional<std::uint16_t> max_fps;
  GifLoopMode loop_mode;
  // 0 leaves lossy compression off and values above 200 act as 200. Ignored when a target size is
  // set.
  std::uint16_t lossy = 0;
  // Brought into 2 to 256; empty leaves the palette size alone. Also ignored when a target size is
  // set.
  std::optional<std::uint16_t> colors;
  // The gifsicle -O level, brought into 1 to 3.
  std::uint8_t optimize_level = 3;
  // A goal, not a promise: if no pass fits, the smallest result comes back with a warning. 0 acts
  // as none.
  std::optional<std::uint64_t> target_bytes;
};

struct GifExportRequest {
  PathString input;
  std::vector<PathString> inputs;  // the clips, when several are merged
  PathString output;
  GifEditParams params;
  bool overwrite = false;
};

struct GifSplitFramesRequest {
  PathString input;
  // When not empty, these replace `input` rather than add to it.
  std::vector<PathString> inputs;
  // Created when missing, though not before the frames have been extracted.
  PathString output_dir;
  // Loses the characters file names refuse; if nothing is left, "frame" is used.
  std::string prefix;
  GifSplitFormat format = GifSplitFormat::Png;
  // Handed to the encoder; not used for Gif, whose frames are written as extracted.
  std::uint8_t quality = 90;
  // Lossy, colours, target size, optimize level and loop mode are overridden for a split; the
  // other edits apply.
  GifEditParams params;
};

// The arguments of gif_preview, not wrapped in a request.
struct GifPreviewArgs {
  PathString input;
  // Optional, unlike the list in the export request, so an absent list can be told from an empty
  // one.
  std::optional<std::vector<PathString>> inputs;
  GifEditParams params;
};

struct GifExportArgs {
  GifExportRequest request;
};

struct GifSplitFramesArgs {
  GifSplitFramesRequest request;
};

struct GifRenderResult {
  std::string input;
  std::string output;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t frame_count = 0;
  std::uint64_t duration_ms = 0;
  std::uint16_t effective_lossy = 0;
  std::optional<std::uint16_t> effective_colors;
  std::uint64_t dropped_for_min_delay = 0;
  std::uint64_t elapsed_ms = 0;
  std::vector<std::string> warnings;
};

struct GifSplitResult {
  std::string output_dir;
  std::uint64_t frame_count = 0;
  // Stops at the largest 64-bit value instead of wrapping.
  std::uint64_t total_bytes = 0;
  // Made valid UTF-8 for the answer, so it can differ from the bytes of the name on disk.
  std::string first_file;
  std::uint64_t elapsed_ms = 0;
};

// The readers by name, for callers that hold a parsed value rather than a command's arguments.
Result<GifEditParams> deserialize_edit_params(const Json& value);
Result<GifCropRect> deserialize_crop_rect(const Json& value);

}  // namespace velmora::gif

namespace velmora::json {

// "pingpong" is read as a second spelling of "pingPong"; the list names both.
enum class GifPlaybackOrderName { Forward, Reverse, PingPong, PingPongLower };
template <>
struct EnumNames<GifPlaybackOrderName> {
  static constexpr std::array<std::string_view, 4> names = {"forward", "reverse", "pingPong", "pingpong"};
};
// Folds the second spelling into PingPong. The other names are cast by value, which works because
// both enums start with the same three entries.
template <>
struct Read<gif::GifPlaybackOrder> {
  static Result<gif::GifPlaybackOrder> read(const Json& v, Source) {
    const auto name = TRY(read_enum_name<GifPlaybackOrderName>(v));
    if (name == GifPlaybackOrderName::PingPongLower) return gif::GifPlaybackOrder::PingPong;
    return static_cast<gif::GifPlaybackOrder>(name);
  }
};
// Described through the four-name enum, so the schema lists both accepted spellings.
template <>
struct Shape<gif::GifPlaybackOrder> {
  static OJson describe() { return Shape<GifPlaybackOrderName>::describe(); }
};
template <>
struct TypeScript<gif::GifPlaybackOrder, Direction::Read> : TypeScript<GifPlaybackOrderName, Direction::Read> {};
template <>
struct EnumNames<gif::GifSplitFormat> {
  static constexpr std::array<std::string_view, 4> names = {"png", "jpg", "gif", "webp"};
};

template <>
struct Record<gif::ResizeNone> {
  static constexpr std::string_view expecting = "unit variant GifResizeSpec::None";
  static constexpr std::tuple<> fields{};
};
template <>
struct Record<gif::ResizeWidth> {
  static constexpr std::string_view expecting = "struct variant GifResizeSpec::Width";
  static constexpr auto fields = std::tuple{req("width", &gif::ResizeWidth::width)};
};
template <>
struct Record<gif::ResizeHeight> {
  static constexpr std::string_view expecting = "struct variant GifResizeSpec::Height";
  static constexpr auto fields = std::tuple{req("height", &gif::ResizeHeight::height)};
};
// The word serves as tag value and as key: {"mode": "maxEdge", "maxEdge": 800}.
template <>
struct Record<gif::ResizeMaxEdge> {
  static constexpr std::string_view expecting = "struct variant GifResizeSpec::MaxEdge";
  static constexpr auto fields = std::tuple{req("maxEdge", &gif::ResizeMaxEdge::max_edge)};
};
template <>
struct Record<gif::ResizeExact> {
  static constexpr std::string_view expecting = "struct variant GifResizeSpec::Exact";
  static constexpr auto fields =
      std::tuple{req("width", &gif::ResizeExact::width), req("height", &gif::ResizeExact::height)};
};
// The names follow the order of the alternatives in GifResizeSpec.
template <>
struct Tagged<gif::GifResizeSpec> {
  static constexpr std::string_view tag = "mode";
  static constexpr std::string_view expecting = "internally tagged enum GifResizeSpec";
  static constexpr std::array<std::string_view, 5> names = {"none", "width", "height", "maxEdge", "exact"};
};

template <>
struct Record<gif::LoopKeep> {
  static constexpr std::string_view expecting = "unit variant GifLoopMode::Keep";
  static constexpr std::tuple<> fields{};
};
template <>
struct Record<gif::LoopForever> {
  static constexpr std::string_view expecting = "unit variant GifLoopMode::Forever";
  static constexpr std::tuple<> fields{};
};
template <>
struct Record<gif::LoopOnce> {
  static constexpr std::string_view expecting = "unit variant GifLoopMode::Once";
  static constexpr std::tuple<> fields{};
};
// Written as {"kind": "count", "times": 3}.
template <>
struct Record<gif::LoopCount> {
  static constexpr std::string_view expecting = "struct variant GifLoopMode::Count";
  static constexpr auto fields = std::tuple{req("times", &gif::LoopCount::times)};
};
// The names follow the order of the alternatives in GifLoopMode.
template <>
struct Tagged<gif::GifLoopMode> {
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view expecting = "internally tagged enum GifLoopMode";
  static constexpr std::array<std::string_view, 4> names = {"keep", "forever", "once", "count"};
};

// Every key may be left out, which keeps the struct's default. The four optional members also
// accept null, meaning not set.
template <>
struct Record<gif::GifEditParams> {
  using P = gif::GifEditParams;
  static constexpr std::string_view expecting = "struct GifEditParams";
  static constexpr auto fields = std::tuple{opt_or_null("crop", &P::crop),
                                            opt("rotateDeg", &P::rotate_deg),
                                            opt("flipH", &P::flip_h),
                                            opt("flipV", &P::flip_v),
                                            opt("resize", &P::resize),
                                            opt("trimStart", &P::trim_start),
                                            opt("trimEnd", &P::trim_end),
                                            opt("reverse", &P::reverse),
                                            opt("playbackOrder", &P::playback_order),
                                            opt("speed", &P::speed),
                                            opt("frameSkip", &P::frame_skip),
                                            opt_or_null("maxFps", &P::max_fps),
                                            opt("loopMode", &P::loop_mode),
                                            opt("lossy", &P::lossy),
                                            opt_or_null("colors", &P::colors),
                                            opt("optimizeLevel", &P::optimize_level),
                                            opt_or_null("targetBytes", &P::target_bytes)};
};

// `input` stays required even when `inputs` lists the clips.
template <>
struct Record<gif::GifExportRequest> {
  using R = gif::GifExportRequest;
  static constexpr std::string_view expecting = "struct GifExportRequest";
  static constexpr auto fields =
      std::tuple{req("input", &R::input), opt("inputs", &R::inputs), req("output", &R::output),
                 req("params", &R::params), opt("overwrite", &R::overwrite)};
};

// `prefix` and `format` must be given although the struct has defaults for them; `quality` may be
// left out.
template <>
struct Record<gif::GifSplitFramesRequest> {
  using R = gif::GifSplitFramesRequest;
  static constexpr std::string_view expecting = "struct GifSplitFramesRequest";
  static constexpr auto fields =
      std::tuple{req("input", &R::input),   opt("inputs", &R::inputs), req("outputDir", &R::output_dir),
                 req("prefix", &R::prefix), req("format", &R::format), opt("quality", &R::quality),
                 req("params", &R::params)};
};

template <>
struct Record<gif::GifPreviewArgs> {
  using A = gif::GifPreviewArgs;
  static constexpr std::string_view expecting = "struct GifPreviewArgs";
  static constexpr auto fields =
      std::tuple{req("input", &A::input), opt("inputs", &A::inputs), req("params", &A::params)};
};
template <>
struct Record<gif::GifExportArgs> {
  static constexpr std::string_view expecting = "struct GifExportArgs";
  static constexpr auto fields = std::tuple{req("request", &gif::GifExportArgs::request)};
};
template <>
struct Record<gif::GifSplitFramesArgs> {
  static constexpr std::string_view expecting = "struct GifSplitFramesArgs";
  static constexpr auto fields = std::tuple{req("request", &gif::GifSplitFramesArgs::request)};
};

template <>
struct Record<gif::GifRenderResult> {
  using R = gif::GifRenderResult;
  static constexpr auto fields = std::tuple{field("input", &R::input),
                                            field("output", &R::output),
                                            field("bytesIn", &R::bytes_in),
                                            field("bytesOut", &R::bytes_out),
                                            field("width", &R::width),
                                            field("height", &R::height),
                                            field("frameCount", &R::frame_count),
                                            field("durationMs", &R::duration_ms),
                                            field("effectiveLossy", &R::effective_lossy),
                                            field("effectiveColors", &R::effective_colors),
                                            field("droppedForMinDelay", &R::dropped_for_min_delay),
                                            field("elapsedMs", &R::elapsed_ms),
                                            field("warnings", &R::warnings)};
};
template <>
struct Record<gif::GifSplitResult> {
  using R = gif::GifSplitResult;
  static constexpr auto fields = std::tuple{field("outputDir", &R::output_dir), field("frameCount", &R::frame_count),
                                            field("totalBytes", &R::total_bytes), field("firstFile", &R::first_file),
                                            field("elapsedMs", &R::elapsed_ms)};
};

}  // namespace velmora::json
