/*
 * Plain data exchanged with the stitch tool: requests bring in the canvas settings and the slots,
 * and results take back sizes, timing and, for files, warnings. The structs check nothing
 * themselves; the compositor later rejects bad geometry and clamps the framing values. The second
 * half maps the structs to camelCase JSON keys and the enums to names, with req and opt for the
 * records read and field for those written. A new member needs an entry there as well to appear in
 * the JSON.
 */
#pragma once
// Records of the stitch tool: the placed images (slots), the file and clipboard requests, the
// warnings and the answers, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_write.h"
#include "imaging/output_format.h"
#include "imaging/warning.h"

namespace velmora::stitch {

// Cover fills the rectangle and crops the picture; Contain shows it whole and centred, leaving the
// canvas visible around it. The names in EnumNames below keep this order.
enum class StitchFit { Cover, Contain };

// One image on the canvas: its final rectangle and the framing inside it.
struct StitchSlot {
  PathString input;
  // Canvas pixels from the top left. The rectangle must have nonzero sides and lie wholly inside
  // the canvas, or the whole request fails.
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // In canvas pixels, applied after resampling; 0 keeps square corners.
  std::uint32_t radius = 0;
  StitchFit fit = StitchFit::Cover;
  // Pan and zoom values out of range are clamped, not refused; a non-finite pan counts as 0 and a
  // non-finite zoom as 1.
  double pan_x = 0;  // cover only: -1 shows the left edge, 1 the right
  double pan_y = 0;
  double zoom = 1;          // cover only: 1 to 4
  // Unlike pan and zoom, another value here is an error.
  std::uint16_t rotate = 0;  // clockwise: 0, 90, 180 or 270
  bool flip_h = false;       // after the rotation
  bool flip_v = false;       // after the rotation and flip_h
};

// A result holds at most one warning of each code, however many slots cause it.
enum class StitchWarningCode { AlphaFlattened, MultiPage, BitDepth };
using StitchWarning = imaging::ToolWarning<StitchWarningCode>;

struct StitchRequest {
  PathString output;
  // Neither side may be 0 and the area may not pass 100 million pixels: 10000x10000 is just
  // accepted.
  std::uint32_t canvas_width = 0;
  std::uint32_t canvas_height = 0;
  std::optional<std::string> background;
  // A JPEG cannot honour this: the background is used instead and an alphaFlattened warning is
  // added.
  bool transparent_background = false;
  imaging::OutputFormat format = imaging::OutputFormat::Png;
  std::uint8_t quality = 92;  // as sent; clamped to 10..100 where used
  bool overwrite = false;
  std::vector<StitchSlot> slots;
};

// Has no output, format, quality or overwrite, because this render is a PNG whose file name the
// tool makes itself.
struct StitchClipboardRequest {
  std::uint32_t canvas_width = 0;
  std::uint32_t canvas_height = 0;
  std::optional<std::string> background;
  bool transparent_background = false;
  std::vector<StitchSlot> slots;
};

struct StitchResult {
  std::string output;
  imaging::OutputFormat format = imaging::OutputFormat::Png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t bytes_out = 0;
  std::uint64_t slot_count = 0;
  // What the encoder reports, not a copy of the requested quality.
  std::optional<std::uint8_t> quality;
  bool lossless = false;
  // Runs from the start of the call until after the file is written, so it includes waiting for
  // memory.
  std::uint64_t elapsed_ms = 0;
  std::vector<StitchWarning> warnings;
};

struct StitchClipboardResult {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t slot_count = 0;
  std::uint64_t elapsed_ms = 0;
};

}  // namespace velmora::stitch

namespace velmora::json {
template <>
struct EnumNames<stitch::StitchFit> {
  static constexpr std::array<std::string_view, 2> names = {"cover", "contain"};
};
template <>
struct EnumNames<stitch::StitchWarningCode> {
  static constexpr std::array<std::string_view, 3> names = {"alphaFlattened", "multiPage", "bitDepth"};
};
template <>
struct Record<stitch::StitchSlot> {
  using S = stitch::StitchSlot;
  static constexpr std::string_view expecting = "struct StitchSlot";
  // The optional keys are the ones the slot has a usable default for; the path and the rectangle
  // have to be given.
  static constexpr auto fields =
      std::tuple{req("input", &S::input),   req("x", &S::x),         req("y", &S::y),
                 req("width", &S::width),   req("height", &S::height), opt("radius", &S::radius),
                 opt("fit", &S::fit),       opt("panX", &S::pan_x),  opt("panY", &S::pan_y),
                 opt("zoom", &S::zoom),     opt("rotate", &S::rotate), opt("flipH", &S::flip_h),
                 opt("flipV", &S::flip_v)};
};
template <>
struct Record<stitch::StitchRequest> {
  using R = stitch::StitchRequest;
  static constexpr std::string_view expecting = "struct StitchRequest";
  static constexpr auto fields = std::tuple{req("output", &R::output),
                                            req("canvasWidth", &R::canvas_width),
                                            req("canvasHeight", &R::canvas_height),
                                            opt("background", &R::background),
                                            opt("transparentBackground", &R::transparent_background),
                                            req("format", &R::format),
                                            opt("quality", &R::quality),
                                            opt("overwrite", &R::overwrite),
                                            req("slots", &R::slots)};
};
template <>
struct Record<stitch::StitchClipboardRequest> {
  using R = stitch::StitchClipboardRequest;
  static constexpr std::string_view expecting = "struct StitchClipboardRequest";
  static constexpr auto fields = std::tuple{req("canvasWidth", &R::canvas_width), req("canvasHeight", &R::canvas_height),
                                            opt("background", &R::background),
                                            opt("transparentBackground", &R::transparent_background),
                                            req("slots", &R::slots)};
};
template <>
struct Record<stitch::StitchResult> {
  using O = stitch::StitchResult;
  static constexpr auto fields =
      std::tuple{field("output", &O::output),         field("format", &O::format),
                 field("width", &O::width),           field("height", &O::height),
                 field("bytesOut", &O::bytes_out),    field("slotCount", &O::slot_count),
                 field("quality", &O::quality),       field("lossless", &O::lossless),
                 field("elapsedMs", &O::elapsed_ms),  field("warnings", &O::warnings)};
};
template <>
struct Record<stitch::StitchClipboardResult> {
  using O = stitch::StitchClipboardResult;
  static constexpr auto fields = std::tuple{field("width", &O::width), field("height", &O::height),
                                            field("slotCount", &O::slot_count), field("elapsedMs", &O::elapsed_ms)};
};
}  // namespace velmora::json
