/*
 * Defines plain data and, beside it, the compile-time tables that tie members to JSON keys. A
 * request is read through its Record table, with req for keys that must be present and opt for
 * those that may be left out, and an answer is written through a table of field entries. Enums
 * travel as the strings in EnumNames, and a stroke point has its own reader because its JSON is a
 * pair, not an object. SelectionSpec borrows the fields that define a selection so that
 * selection_key can turn them into text. A change to a member therefore usually means a change to
 * its table, and for points, boxes and strokes to the canonical writer too.
 */
#pragma once
// Records of the interactive cutout: the prompts (points, boxes, regions), brush strokes, the
// requests of the six commands with their defaults, and the answers. The request records also
// have canonical writers: the selection's JSON text keys the session's caches, so two requests
// that read the same must write the same text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_shape.h"
#include "core/json_typescript.h"
#include "core/json_write.h"
#include "imaging/output_format.h"
#include "imaging/pixel_rect.h"
#include "imaging/source_format.h"
#include "imaging/warning.h"

namespace velmora::cutout {

// region_prompt_key writes the label as it stands, so 1 and 2, which both include, still give
// different keys. Coordinates are rounded to one decimal there: 10.01 and 10.04 both read "10.0".
struct CutoutPoint {
  float x = 0;
  float y = 0;
  std::int64_t label = 0;  // 0 excludes, anything else includes
};

// The prompt key keeps the corners in the order given, so one rectangle dragged from opposite
// corners yields two different keys.
struct CutoutBox {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // opposite corners, in either order
};

// The order of enumerators here must match the strings in EnumNames below; this holds for the
// other enums too.
enum class MaskLevel { Auto, Small, Medium, Large };

// region_prompt_key uses just the box and the points. Regions that differ in id or mask_level
// alone share a prompt key, so that key cannot tell which level was asked for.
struct CutoutRegion {
  std::string id;
  std::vector<CutoutPoint> points;
  // Unset, it adds no "B:" part to the prompt key; a region with neither box nor points has an
  // empty key.
  std::optional<CutoutBox> bbox;
  MaskLevel mask_level = MaskLevel::Auto;
};

enum class BrushMode { Keep, Erase, Edge };

// Read and written as [x, y], for example [12.5, 8.25], without key names.
struct StrokePoint {
  float x = 0;
  float y = 0;
};

struct BrushStroke {
  BrushMode mode = BrushMode::Keep;
  float radius = 0;
  // A request may leave this out, but the writer puts it in regardless, so a stroke without
  // hardness and one with 0.8 produce the same selection text.
  float hardness = 0.8f;
  std::vector<StrokePoint> points;
};

enum class EdgeWidth { Narrow, Standard, Wide };

// The pixel rectangle the GIF tool crops with, read by the same code.
using CutoutRect = imaging::PixelRect;

// Carries a single point and no selection, so all three keys are required.
struct CutoutHoverRequest {
  std::string session_id;
  float x = 0;
  float y = 0;
};

// Has no edge settings, so whoever builds a SelectionSpec from it must supply refine_edges and
// edge_width.
struct CutoutPredictRequest {
  std::string session_id;
  std::vector<CutoutRegion> regions;
  bool invert = false;
  std::vector<BrushStroke> strokes;
  // Unset is distinct from 0: it says that the client named no size.
  std::optional<std::uint32_t> mask_long_side;
};

// Just the first five fields after the session id enter SelectionSpec. The others affect how the
// result is shown, so moving the view or changing the scale leaves the selection key unchanged.
struct CutoutRefineRequest {
  std::string session_id;
  std::vector<CutoutRegion> regions;
  bool invert = false;
  std::vector<BrushStroke> strokes;
  bool refine_edges = true;
  EdgeWidth edge_width = EdgeWidth::Standard;
  // Handed to compose_cutout once the mask exists, which is why it is no part of the selection.
  bool decontaminate = true;
  std::optional<float> render_scale;
  std::optional<CutoutRect> view_rect;
};

// Repeats the selection fields of the refine request, so equal settings in both give equal
// selection keys. It has no view or scale: an export covers the whole image.
struct CutoutExportRequest {
  std::string session_id;
  std::vector<CutoutRegion> regions;
  bool invert = false;
  std::vector<BrushStroke> strokes;
  bool refine_edges = true;
  EdgeWidth edge_width = EdgeWidth::Standard;
  bool decontaminate = true;
  // The initialiser serves records built in C++; in JSON the format is required.
  imaging::OutputFormat format = imaging::OutputFormat::Png;
  // Text made of whitespace alone counts as no colour. A real colour fills the transparency in PNG
  // and WebP as well as JPEG.
  std::optional<std::string> background;
  std::uint8_t quality = 92;
  PathString output;
  // Off by default, so replacing a file has to be asked for.
  bool overwrite = false;
};

enum class CutoutWarningCode { MultiPage, BitDepth };
using CutoutWarning = imaging::ToolWarning<CutoutWarningCode>;

// Later requests quote this session_id to reach the loaded image.
struct CutoutLoadResult {
  std::string session_id;
  std::string path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  imaging::SourceFormat source_format = imaging::SourceFormat::Jpeg;
  std::uint64_t bytes_in = 0;
  std::uint64_t encode_ms = 0;
  std::string provider;
  std::vector<CutoutWarning> warnings;
};

struct CutoutMaskResult {
  std::optional<std::string> mask_data_url;
  bool has_selection = false;
  std::uint64_t elapsed_ms = 0;
};

// The default values already describe "nothing selected": in that case refine_matte_preview fills
// in just the matting fields and the time.
struct CutoutRefineResult {
  std::optional<std::string> preview_path;
  // Size of the preview picture as written, after any crop, not of the source image.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // The part of the image shown; unset when the preview covers all of it.
  std::optional<CutoutRect> rect;
  bool has_selection = false;
  bool used_matting = false;
  std::optional<std::string> matte_provider;
  std::uint64_t elapsed_ms = 0;
};

struct CutoutExportResult {
  // The path the file writer reported back, not the text of the request.
  std::string output;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Length of the encoded data, not of the raw pixels.
  std::uint64_t bytes_out = 0;
  imaging::OutputFormat format = imaging::OutputFormat::Png;
  std::uint64_t elapsed_ms = 0;
};

// The selection-defining fields of a request, in the order the selection key writes them.
struct SelectionSpec {
  // A reference, like strokes below: the request must outlive the spec, and binding a temporary
  // vector would leave it dangling once the spec is stored.
  const std::vector<CutoutRegion>& regions;
  bool invert;
  const std::vector<BrushStroke>& strokes;
  bool refine_edges;
  EdgeWidth edge_width;
};

// [regions, invert, strokes, refineEdges, edgeWidth] as canonical JSON text.
std::string selection_key(const SelectionSpec& spec);
// "B:x1,y1,x2,y2;" then "P:x,y,label;" per point, each coordinate with one decimal.
std::string region_prompt_key(const CutoutRegion& region);
// The shortest decimal that reads back to the same 32-bit float; null when not finite.
OJson write_f32(float value);

}  // namespace velmora::cutout

namespace velmora::json {

// Strings are matched to enumerators by position alone: names[2], "medium", stands for
// MaskLevel::Medium. Inserting an enumerator without its string at the same place would shift the
// meaning of those after it.
template <>
struct EnumNames<cutout::MaskLevel> {
  static constexpr std::array<std::string_view, 4> names = {"auto", "small", "medium", "large"};
};
// These strings also go into the selection key through the stroke writer, so renaming one changes
// both the JSON contract and the key text.
template <>
struct EnumNames<cutout::BrushMode> {
  static constexpr std::array<std::string_view, 3> names = {"keep", "erase", "edge"};
};
// Part of the selection key as well, as its last element.
template <>
struct EnumNames<cutout::EdgeWidth> {
  static constexpr std::array<std::string_view, 3> names = {"narrow", "standard", "wide"};
};
template <>
struct EnumNames<cutout::CutoutWarningCode> {
  static constexpr std::array<std::string_view, 2> names = {"multiPage", "bitDepth"};
};

// Each entry pairs a JSON key with a pointer to the member it fills, so members can be renamed
// freely while the quoted keys are what clients depend on.
template <>
struct Record<cutout::CutoutPoint> {
  using R = cutout::CutoutPoint;
  static constexpr std::string_view expecting = "struct CutoutPoint";
  static constexpr auto fields = std::tuple{req("x", &R::x), req("y", &R::y), req("label", &R::label)};
};
// All four numbers are required; a box with one corner missing is rejected, not completed with
// zeros.
template <>
struct Record<cutout::CutoutBox> {
  using R = cutout::CutoutBox;
  static constexpr std::string_view expecting = "struct CutoutBox";
  static constexpr auto fields = std::tuple{req("x1", &R::x1), req("y1", &R::y1), req("x2", &R::x2), req("y2", &R::y2)};
};
// Just the id is required, so {"id":"a"} is a valid region with no points, no box and level Auto.
template <>
struct Record<cutout::CutoutRegion> {
  using R = cutout::CutoutRegion;
  static constexpr std::string_view expecting = "struct CutoutRegion";
  static constexpr auto fields =
      std::tuple{req("id", &R::id), opt("points", &R::points), opt("bbox", &R::bbox), opt("maskLevel", &R::mask_level)};
};

// A stroke point is exactly two numbers, [x, y].
template <>
struct Read<cutout::StrokePoint> {
  static Result<cutout::StrokePoint> read(const Json& v, Source source) {
    // The type test comes first, so that an object or a string is reported as the wrong type and
    // not as a wrong length.
    if (!v.is_array()) return fail(invalid_type(v, "a tuple of size 2"));
    // The length must match exactly: [1, 2, 3] is refused instead of losing its third number. It
    // also guarantees that both indices below exist.
    if (v.size() != 2) return fail(invalid_length(v.size(), "a tuple of size 2"));
    // Braced initialisers are evaluated left to right, so when both numbers are bad the error for
    // x is the one returned.
    return cutout::StrokePoint{TRY(Read<float>::read(v[0], source)), TRY(Read<float>::read(v[1], source))};
  }
};
// Must agree with read above: two 32-bit floats in an array.
template <>
struct Shape<cutout::StrokePoint> {
  static OJson describe() { return OJson::array({"f32", "f32"}); }
};
// One type serves each direction D, since the pair looks the same when read and when written.
template <Direction D>
struct TypeScript<cutout::StrokePoint, D> {
  static constexpr bool is_union = false;
  static std::string type(int) { return "[number, number]"; }
};

// Hardness is the one optional key; a stroke without mode, radius or points is refused, though an
// empty points array still satisfies the key.
template <>
struct Record<cutout::BrushStroke> {
  using R = cutout::BrushStroke;
  static constexpr std::string_view expecting = "struct BrushStroke";
  static constexpr auto fields = std::tuple{req("mode", &R::mode), req("radius", &R::radius),
                                            opt("hardness", &R::hardness), req("points", &R::points)};
};
template <>
struct Record<cutout::CutoutHoverRequest> {
  using R = cutout::CutoutHoverRequest;
  static constexpr std::string_view expecting = "struct CutoutHoverRequest";
  static constexpr auto fields = std::tuple{req("sessionId", &R::session_id), req("x", &R::x), req("y", &R::y)};
};
// The session id alone is enough: the rest then means no regions, no strokes and no inversion.
template <>
struct Record<cutout::CutoutPredictRequest> {
  using R = cutout::CutoutPredictRequest;
  static constexpr std::string_view expecting = "struct CutoutPredictRequest";
  static constexpr auto fields =
      std::tuple{req("sessionId", &R::session_id), opt("regions", &R::regions), opt("invert", &R::invert),
                 opt("strokes", &R::strokes), opt("maskLongSide", &R::mask_long_side)};
};
template <>
struct Record<cutout::CutoutRefineRequest> {
  using R = cutout::CutoutRefineRequest;
  static constexpr std::string_view expecting = "struct CutoutRefineRequest";
  static constexpr auto fields = std::tuple{req("sessionId", &R::session_id),
                                            opt("regions", &R::regions),
                                            opt("invert", &R::invert),
                                            opt("strokes", &R::strokes),
                                            opt("refineEdges", &R::refine_edges),
                                            opt("edgeWidth", &R::edge_width),
                                            opt("decontaminate", &R::decontaminate),
                                            opt("renderScale", &R::render_scale),
                                            opt("viewRect", &R::view_rect)};
};
// Format and output are required although the struct initialises them, so a client has to state
// what is written and where. The remaining keys fall back to the struct's values.
template <>
struct Record<cutout::CutoutExportRequest> {
  using R = cutout::CutoutExportRequest;
  static constexpr std::string_view expecting = "struct CutoutExportRequest";
  static constexpr auto fields = std::tuple{req("sessionId", &R::session_id),
                                            opt("regions", &R::regions),
                                            opt("invert", &R::invert),
                                            opt("strokes", &R::strokes),
                                            opt("refineEdges", &R::refine_edges),
                                            opt("edgeWidth", &R::edge_width),
                                            opt("decontaminate", &R::decontaminate),
                                            req("format", &R::format),
                                            opt("background", &R::background),
                                            opt("quality", &R::quality),
                                            req("output", &R::output),
                                            opt("overwrite", &R::overwrite)};
};

// Canonical writers: every field, declared order, floats as write_f32 gives them.
template <>
struct Write<cutout::CutoutPoint> {
  // Objects keep insertion order, so the order of assignments in the writer is part of the key
  // text; swapping two would change existing keys.
  static OJson write(const cutout::CutoutPoint& p);
};
template <>
struct Write<cutout::CutoutBox> {
  static OJson write(const cutout::CutoutBox& b);
};
template <>
struct Write<cutout::StrokePoint> {
  // Gives the same two-element array that Read accepts, so a written point can be read back.
  static OJson write(const cutout::StrokePoint& p);
};
template <>
struct Write<cutout::BrushStroke> {
  static OJson write(const cutout::BrushStroke& s);
};

// The answer tables use field in place of req and opt and carry no expecting text, as they
// describe output, where no key is checked for presence.
template <>
struct Record<cutout::CutoutLoadResult> {
  using R = cutout::CutoutLoadResult;
  static constexpr auto fields = std::tuple{field("sessionId", &R::session_id),
                                            field("path", &R::path),
                                            field("width", &R::width),
                                            field("height", &R::height),
                                            field("sourceFormat", &R::source_format),
                                            field("bytesIn", &R::bytes_in),
                                            field("encodeMs", &R::encode_ms),
                                            field("provider", &R::provider),
                                            field("warnings", &R::warnings)};
};
template <>
struct Record<cutout::CutoutMaskResult> {
  using R = cutout::CutoutMaskResult;
  static constexpr auto fields =
      std::tuple{field("maskDataUrl", &R::mask_data_url), field("hasSelection", &R::has_selection),
                 field("elapsedMs", &R::elapsed_ms)};
};
template <>
struct Record<cutout::CutoutRefineResult> {
  using R = cutout::CutoutRefineResult;
  static constexpr auto fields = std::tuple{field("previewPath", &R::preview_path),
                                            field("width", &R::width),
                                            field("height", &R::height),
                                            field("rect", &R::rect),
                                            field("hasSelection", &R::has_selection),
                                            field("usedMatting", &R::used_matting),
                                            field("matteProvider", &R::matte_provider),
                                            field("elapsedMs", &R::elapsed_ms)};
};
// Reports the format used next to the byte count, so the client need not infer it from the file
// name.
template <>
struct Record<cutout::CutoutExportResult> {
  using R = cutout::CutoutExportResult;
  static constexpr auto fields =
      std::tuple{field("output", &R::output),      field("width", &R::width),   field("height", &R::height),
                 field("bytesOut", &R::bytes_out), field("format", &R::format), field("elapsedMs", &R::elapsed_ms)};
};

}  // namespace velmora::json
