/*
 * Describes a split from request to result: how to cut, what to write and where, and what came
 * out. The cut mode is a variant, told apart in JSON by its "kind" key, and cuts_for turns it into
 * offsets once the image size is known. Limits on rows, columns and tile sizes are therefore
 * checked there and not in these records. The specialisations at the end fix the JSON keys and the
 * spelling of the enumerators.
 */
#pragma once
// Records of the split tool: the request with its cut mode, the outcome with its warnings and
// the batch item, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/batch_item.h"
#include "core/json_write.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"

namespace velmora::split {

// So many rows and columns of near-equal size.
struct GridMode {
  // One of the two may be 1, so 1 row and 4 columns give four upright strips. Both at 1 are
  // refused, as is 0 in either, which makes the defaults an invalid request.
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
};

// Tiles of a fixed size; an axis without a size is not cut.
struct FixedSizeMode {
  // With a width of 500 and no height, a 1200 by 800 image gives three tiles 800 high and 500, 500
  // and 200 wide. Leaving out both sizes is refused.
  std::optional<std::uint32_t> tile_width;
  std::optional<std::uint32_t> tile_height;
};

using SplitMode = std::variant<GridMode, FixedSizeMode>;

// Original follows the source's format where that can be written, and otherwise a substitute
// chosen by tile_format.
enum class SplitFormatOption { Original, Png, Jpeg, Webp };
// Original means the folder of the source file, Subfolder a new folder inside it, Custom the
// folder in output_dir.
enum class SplitSaveMode { Original, Subfolder, Custom };

struct SplitRequest {
  PathString input;
  SplitMode mode;
  SplitFormatOption format = SplitFormatOption::Original;
  std::uint8_t quality = 92;  // as sent; clamped to 10..100 where used
  std::optional<std::string> background;
  SplitSaveMode save_mode = SplitSaveMode::Original;
  // Read only when save_mode is Custom, where a missing or blank value fails the request.
  std::optional<PathString> output_dir;
};

enum class SplitWarningCode { MultiPage, BitDepth, AlphaFlattened };

struct SplitWarning {
  SplitWarningCode code = SplitWarningCode::MultiPage;
  std::optional<std::string> detail;  // left out of the JSON when absent
};

struct SplitOutcome {
  std::string input;
  std::string output_dir;
  // A copy of the first entry of outputs.
  std::string first_output;
  // Paths as actually written, in reading order: left to right, then top to bottom.
  std::vector<std::string> outputs;
  imaging::SourceFormat source_format = imaging::SourceFormat::Png;
  imaging::OutputFormat format = imaging::OutputFormat::Png;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
  std::uint32_t tile_count = 0;
  std::uint64_t bytes_in = 0;
  // Sum of the encoded sizes of the tiles.
  std::uint64_t bytes_out = 0;
  // Empty for PNG; otherwise the quality held by the output record, which need not be the number
  // sent.
  std::optional<std::uint8_t> quality;
  bool lossless = false;
  std::uint64_t elapsed_ms = 0;
  std::vector<SplitWarning> warnings;
};

using SplitBatchItem = velmora::BatchItem<SplitOutcome>;

}  // namespace velmora::split

namespace velmora::json {
template <>
struct Record<split::GridMode> {
  using G = split::GridMode;
  static constexpr std::string_view expecting = "struct variant SplitMode::Grid";
  static constexpr auto fields = std::tuple{req("rows", &G::rows), req("cols", &G::cols)};
};
template <>
struct Record<split::FixedSizeMode> {
  using F = split::FixedSizeMode;
  static constexpr std::string_view expecting = "struct variant SplitMode::FixedSize";
  static constexpr auto fields = std::tuple{opt("tileWidth", &F::tile_width), opt("tileHeight", &F::tile_height)};
};
template <>
struct Tagged<split::SplitMode> {
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view expecting = "internally tagged enum SplitMode";
  // In the order of the variant's alternatives, so "grid" pairs with GridMode at index 0.
  // Reordering one list without the other would read a request as the wrong mode.
  static constexpr std::array<std::string_view, 2> names = {"grid", "fixedSize"};
};
template <>
struct EnumNames<split::SplitFormatOption> {
  static constexpr std::array<std::string_view, 4> names = {"original", "png", "jpeg", "webp"};
};
template <>
struct EnumNames<split::SplitSaveMode> {
  static constexpr std::array<std::string_view, 3> names = {"original", "subfolder", "custom"};
};
template <>
struct EnumNames<split::SplitWarningCode> {
  // Follows the enumerators, whose order here differs from the rotate tool's warning codes, so the
  // two name lists cannot be swapped.
  static constexpr std::array<std::string_view, 3> names = {"multiPage", "bitDepth", "alphaFlattened"};
};
template <>
struct Record<split::SplitRequest> {
  using R = split::SplitRequest;
  static constexpr std::string_view expecting = "struct SplitRequest";
  static constexpr auto fields = std::tuple{req("input", &R::input),           req("mode", &R::mode),
                                            req("format", &R::format),         opt("quality", &R::quality),
                                            opt("background", &R::background), req("saveMode", &R::save_mode),
                                            opt("outputDir", &R::output_dir)};
};
template <>
struct Record<split::SplitWarning> {
  using W = split::SplitWarning;
  // The detail goes through present rather than field, which is what drops its key when there is
  // no value.
  static constexpr auto fields = std::tuple{field("code", &W::code), present("detail", &W::detail)};
};
template <>
struct Record<split::SplitOutcome> {
  using O = split::SplitOutcome;
  static constexpr auto fields = std::tuple{field("input", &O::input),
                                            field("outputDir", &O::output_dir),
                                            field("firstOutput", &O::first_output),
                                            field("outputs", &O::outputs),
                                            field("sourceFormat", &O::source_format),
                                            field("format", &O::format),
                                            field("sourceWidth", &O::source_width),
                                            field("sourceHeight", &O::source_height),
                                            field("rows", &O::rows),
                                            field("cols", &O::cols),
                                            field("tileCount", &O::tile_count),
                                            field("bytesIn", &O::bytes_in),
                                            field("bytesOut", &O::bytes_out),
                                            field("quality", &O::quality),
                                            field("lossless", &O::lossless),
                                            field("elapsedMs", &O::elapsed_ms),
                                            field("warnings", &O::warnings)};
};
}  // namespace velmora::json
