/*
 * Defines the data the vectorize tool takes in and gives out, and binds it to JSON. Both requests
 * carry optional VectorizeOptions, both answers carry a TraceResult, and the specialisations at
 * the end pair camelCase keys with members. A field added to a struct reaches JSON only when its
 * Record lists it too.
 */
#pragma once
// Records of the vectorize tool: the tracing options, the preview and export requests and their
// answers, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json_write.h"
#include "imaging/source_format.h"

namespace velmora::vectorize {

// The names in the matching EnumNames array stand in the order of these values, so a new or moved
// value needs its name at the same position: Binary is 1 and "binary" is at index 1.
enum class VectorColorMode { Color = 0, Binary = 1 };
// The tracing code casts 2 minus this value to the tracer's path mode, so Spline becomes 2,
// Polygon 1 and Pixel 0. Renumbering would silently pick another mode.
enum class VectorCurveMode { Spline = 0, Polygon = 1, Pixel = 2 };
enum class VectorHierarchical { Stacked = 0, Cutout = 1 };

// As sent; the ranges are applied when tracing.
struct VectorizeOptions {
  VectorColorMode color_mode = VectorColorMode::Color;
  VectorCurveMode curve_mode = VectorCurveMode::Spline;
  VectorHierarchical hierarchical = VectorHierarchical::Stacked;
  // Values above 64 count as 64.
  std::uint64_t filter_speckle = 4;
  // Held to 1 through 8, so 0 acts as 1 and 12 as 8.
  std::int32_t color_precision = 6;
  // Held to 0 through 255, so a negative value acts as 0.
  std::int32_t layer_difference = 16;
  // Held to 0 through 180.
  std::int32_t corner_threshold = 60;
  // Values above 6 count as 6.
  std::uint32_t path_precision = 2;
  // Luma at or above this turns white and the rest black. It is read only in Binary mode, as is
  // `invert`, which swaps the two.
  std::uint8_t binary_threshold = 128;
  bool invert = false;
  bool remove_background = false;
  // Limit in pixels on the longer side, 0 for none. With 1600 a 3200 by 2000 picture is traced at
  // 1600 by 1000, and smaller pictures are never enlarged.
  std::uint32_t max_dimension = 1600;
};

struct VectorizePreviewRequest {
  PathString input;
  std::optional<VectorizeOptions> options;
};

struct VectorizeExportRequest {
  PathString input;
  PathString output;
  std::optional<VectorizeOptions> options;
  bool overwrite = false;
};

// What one trace hands back.
struct TraceResult {
  // Absent from the Record of this struct, so code that needs the text must take it from here and
  // not from the JSON.
  std::string svg;
  std::uint64_t bytes_in = 0;
  // Length of `svg` in bytes, while bytes_in is the size of the encoded source picture.
  std::uint64_t bytes_out = 0;
  std::uint64_t path_count = 0;
  std::uint64_t color_count = 0;
  std::uint64_t elapsed_ms = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Size after downscaling, equal to width and height when no downscaling was needed.
  std::uint32_t traced_width = 0;
  std::uint32_t traced_height = 0;
  imaging::SourceFormat source_format = imaging::SourceFormat::Png;
};

struct VectorizePreviewResult {
  std::string preview_path;
  TraceResult trace;
};

struct VectorizeExportResult {
  std::string input;
  std::string output;
  TraceResult trace;
};

}  // namespace velmora::vectorize

namespace velmora::json {
template <>
struct EnumNames<vectorize::VectorColorMode> {
  static constexpr std::array<std::string_view, 2> names = {"color", "binary"};
};
template <>
struct EnumNames<vectorize::VectorCurveMode> {
  static constexpr std::array<std::string_view, 3> names = {"spline", "polygon", "pixel"};
};
template <>
struct EnumNames<vectorize::VectorHierarchical> {
  static constexpr std::array<std::string_view, 2> names = {"stacked", "cutout"};
};
template <>
struct Record<vectorize::VectorizeOptions> {
  using O = vectorize::VectorizeOptions;
  static constexpr std::string_view expecting = "struct VectorizeOptions";
  static constexpr auto fields = std::tuple{
      opt("colorMode", &O::color_mode),         opt("curveMode", &O::curve_mode),
      opt("hierarchical", &O::hierarchical),    opt("filterSpeckle", &O::filter_speckle),
      opt("colorPrecision", &O::color_precision), opt("layerDifference", &O::layer_difference),
      opt("cornerThreshold", &O::corner_threshold), opt("pathPrecision", &O::path_precision),
      opt("binaryThreshold", &O::binary_threshold), opt("invert", &O::invert),
      opt("removeBackground", &O::remove_background), opt("maxDimension", &O::max_dimension)};
};
template <>
struct Record<vectorize::VectorizePreviewRequest> {
  using R = vectorize::VectorizePreviewRequest;
  static constexpr std::string_view expecting = "struct VectorizePreviewRequest";
  static constexpr auto fields = std::tuple{req("input", &R::input), opt("options", &R::options)};
};
template <>
struct Record<vectorize::VectorizeExportRequest> {
  using R = vectorize::VectorizeExportRequest;
  static constexpr std::string_view expecting = "struct VectorizeExportRequest";
  static constexpr auto fields = std::tuple{req("input", &R::input), req("output", &R::output),
                                            opt("options", &R::options), opt("overwrite", &R::overwrite)};
};
// Written only: the statistics of a trace, without its text.
template <>
struct Record<vectorize::TraceResult> {
  using T = vectorize::TraceResult;
  static constexpr auto fields = std::tuple{
      field("sourceFormat", &T::source_format), field("width", &T::width),
      field("height", &T::height),              field("tracedWidth", &T::traced_width),
      field("tracedHeight", &T::traced_height), field("bytesIn", &T::bytes_in),
      field("bytesOut", &T::bytes_out),         field("pathCount", &T::path_count),
      field("colorCount", &T::color_count),     field("elapsedMs", &T::elapsed_ms)};
};
template <>
struct Record<vectorize::VectorizePreviewResult> {
  using R = vectorize::VectorizePreviewResult;
  // flat takes the statistics in through TraceResult's own Record, so a field added there shows up
  // in both answers.
  static constexpr auto fields = std::tuple{field("previewPath", &R::preview_path), flat(&R::trace)};
};
template <>
struct Record<vectorize::VectorizeExportResult> {
  using R = vectorize::VectorizeExportResult;
  static constexpr auto fields =
      std::tuple{field("input", &R::input), field("output", &R::output), flat(&R::trace)};
};
}  // namespace velmora::json
