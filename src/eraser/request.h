/*
 * Declares the eraser's requests and answers as plain structs, then ties them to JSON through
 * template specialisations in velmora::json. Requests are bound with req and opt and carry an
 * `expecting` text; answers are bound with field alone. An apply request holds strokes and each
 * stroke holds points, so reading one request walks that whole tree. StrokePoint is the one struct
 * with its own reader, shape and TypeScript text, because its JSON form is an array and not an
 * object with named keys. A member added to a struct reaches the JSON only once its binding is
 * added too.
 */
#pragma once
// Records of the object eraser: the painted strokes and the erase and export requests it reads,
// the answers of loading, of every edit (erase, undo, redo, reset) and of export, with their JSON
// forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_shape.h"
#include "core/json_typescript.h"
#include "core/json_write.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"
#include "imaging/warning.h"

namespace velmora::eraser {

inline constexpr std::string_view kModelId = "eraser-big-lama-fp16w";
inline constexpr std::string_view kPreviewDirName = "eraser-preview";

enum class StrokeMode { Erase, Unmark };

// [x, y] in image pixels; read only from an array of exactly two numbers.
struct StrokePoint {
  // Floats, so a point may lie between pixels.
  float x = 0;
  float y = 0;
};

struct EraserStroke {
  StrokeMode mode = StrokeMode::Erase;
  float radius = 0;
  std::vector<StrokePoint> points;
};

struct EraserApplyRequest {
  std::string session_id;
  // Order matters, because the last stroke over a pixel decides its mask value: erase then unmark
  // leaves 0 there, while unmark then erase leaves 255.
  std::vector<EraserStroke> strokes;
};

struct EraserExportRequest {
  std::string session_id;
  imaging::OutputFormat format = imaging::OutputFormat::Png;
  // This and `overwrite` are the two members bound with opt, so their initialisers matter: a
  // request built without them holds 92 and false.
  std::uint8_t quality = 92;
  PathString output;
  bool overwrite = false;
};

enum class WarningCode { MultiPage, BitDepth };
using EraserWarning = imaging::ToolWarning<WarningCode>;

struct EraserLoadResult {
  std::string session_id;
  std::string path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  imaging::SourceFormat source_format = imaging::SourceFormat::Png;
  // 64 bits wide, unlike the sides, so a file size of 4 GiB or more still fits.
  std::uint64_t bytes_in = 0;
  std::vector<EraserWarning> warnings;
};

struct EraserApplyResult {
  // Optional, like `provider`, so an answer without a value is distinct from one with empty text.
  std::optional<std::string> preview_path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t edit_count = 0;
  bool can_undo = false;
  bool can_redo = false;
  std::uint64_t elapsed_ms = 0;
  std::optional<std::string> provider;
  std::uint64_t regions_processed = 0;
};

struct EraserExportResult {
  std::string output;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t bytes_out = 0;
  imaging::OutputFormat format = imaging::OutputFormat::Png;
  std::uint64_t elapsed_ms = 0;
};

}  // namespace velmora::eraser

namespace velmora::json {
// An explicit specialisation must be declared before the first use that would instantiate it, so
// these stand in the same header as the types they describe.
template <>
struct EnumNames<eraser::StrokeMode> {
  // Listed in the order of the enumerators: Erase is 0 and "erase" is names[0]. A new or moved
  // enumerator needs the same change here, and in the array size.
  static constexpr std::array<std::string_view, 2> names = {"erase", "unmark"};
};
template <>
struct EnumNames<eraser::WarningCode> {
  static constexpr std::array<std::string_view, 2> names = {"multiPage", "bitDepth"};
};
template <>
struct Read<eraser::StrokePoint> {
  static Result<eraser::StrokePoint> read(const Json& v, Source source) {
    // The type is tested before the length, so indexing below happens only on an array of two. [3,
    // 4.5] gives x = 3 and y = 4.5; [3] fails on its length and {"x": 3} on its type.
    if (!v.is_array()) return fail(invalid_type(v, "a tuple of size 2"));
    if (v.size() != 2) return fail(invalid_length(v.size(), "a tuple of size 2"));
    auto x = Read<float>::read(v[0], source);
    // The first bad number ends the read, so when both are wrong the error is that of x. The error
    // is wrapped anew because the float's result type differs from the point's.
    if (!x) return fail(std::move(x).error());
    auto y = Read<float>::read(v[1], source);
    if (!y) return fail(std::move(y).error());
    return eraser::StrokePoint{*x, *y};
  }
};
template <>
struct Shape<eraser::StrokePoint> {
  static OJson describe() { return OJson::array({"f32", "f32"}); }
};
template <Direction D>
struct TypeScript<eraser::StrokePoint, D> {
  static constexpr bool is_union = false;
  // The text is the same for both directions and for any argument, so the parameter stays unnamed.
  static std::string type(int) { return "[number, number]"; }
};
template <>
struct Record<eraser::EraserStroke> {
  using S = eraser::EraserStroke;
  static constexpr std::string_view expecting = "struct EraserStroke";
  static constexpr auto fields =
      std::tuple{req("mode", &S::mode), req("radius", &S::radius), req("points", &S::points)};
};
template <>
struct Record<eraser::EraserApplyRequest> {
  using R = eraser::EraserApplyRequest;
  static constexpr std::string_view expecting = "struct EraserApplyRequest";
  // The keys are camelCase while the members are snake_case, so the pairing is spelled out by
  // hand; renaming a member leaves the key as it was.
  static constexpr auto fields = std::tuple{req("sessionId", &R::session_id), req("strokes", &R::strokes)};
};
template <>
struct Record<eraser::EraserExportRequest> {
  using R = eraser::EraserExportRequest;
  static constexpr std::string_view expecting = "struct EraserExportRequest";
  static constexpr auto fields =
      std::tuple{req("sessionId", &R::session_id), req("format", &R::format), opt("quality", &R::quality),
                 req("output", &R::output), opt("overwrite", &R::overwrite)};
};
template <>
struct Record<eraser::EraserLoadResult> {
  using R = eraser::EraserLoadResult;
  static constexpr auto fields = std::tuple{field("sessionId", &R::session_id),
                                            field("path", &R::path),
                                            field("width", &R::width),
                                            field("height", &R::height),
                                            field("sourceFormat", &R::source_format),
                                            field("bytesIn", &R::bytes_in),
                                            field("warnings", &R::warnings)};
};
template <>
struct Record<eraser::EraserApplyResult> {
  using R = eraser::EraserApplyResult;
  static constexpr auto fields = std::tuple{field("previewPath", &R::preview_path),
                                            field("width", &R::width),
                                            field("height", &R::height),
                                            field("editCount", &R::edit_count),
                                            field("canUndo", &R::can_undo),
                                            field("canRedo", &R::can_redo),
                                            field("elapsedMs", &R::elapsed_ms),
                                            field("provider", &R::provider),
                                            field("regionsProcessed", &R::regions_processed)};
};
template <>
struct Record<eraser::EraserExportResult> {
  using R = eraser::EraserExportResult;
  static constexpr auto fields =
      std::tuple{field("output", &R::output),      field("width", &R::width),   field("height", &R::height),
                 field("bytesOut", &R::bytes_out), field("format", &R::format), field("elapsedMs", &R::elapsed_ms)};
};
}  // namespace velmora::json
