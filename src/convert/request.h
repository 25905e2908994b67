/*
 * Defines the data that moves through the convert tool and its mapping to JSON keys. A
 * ConvertRequest goes into convert_file, which fills a ConvertOutcome; the batch wraps each
 * outcome in an item with its index and input, and the folder listing fills ConvertibleImage.
 * Member defaults are visible results in the listing, because they stay in place when a file's
 * headers cannot be read.
 */
#pragma once
// Records of the convert tool: the request, its warnings, the outcome, the batch item and the
// listed folder image, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/batch_item.h"
#include "core/json_write.h"
#include "core/listed_name.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"
#include "imaging/warning.h"

namespace velmora::convert {

struct ConvertRequest {
  PathString input;
  PathString output;
  imaging::OutputFormat format = imaging::OutputFormat::Jpeg;
  std::uint8_t quality = 90;  // as sent; clamped to 10..100 before use
  // Handed to make_output_record before the source is read, so a value rejected there ends the
  // conversion before any decoding.
  std::optional<std::string> background{};
  bool overwrite = false;
};

enum class ConvertWarningCode { AlphaFlattened, MultiPage, BitDepth };
using ConvertWarning = imaging::ToolWarning<ConvertWarningCode>;

struct ConvertOutcome {
  std::string input;
  std::string output;
  // Taken from the decoded image's properties, not from the name of the input.
  imaging::SourceFormat source_format = imaging::SourceFormat::Jpeg;
  imaging::OutputFormat format = imaging::OutputFormat::Jpeg;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint8_t> quality;
  bool lossless = false;
  // Frame count of the source, and the member below is the source's bit depth; neither describes
  // the written file.
  std::uint32_t pages = 1;
  std::uint8_t bit_depth = 8;
  std::uint64_t elapsed_ms = 0;
  std::vector<ConvertWarning> warnings;
};

using ConvertBatchItem = velmora::BatchItem<ConvertOutcome>;

// One image of a folder the convert tool can read, described from its headers.
struct ConvertibleImage {
  // Path and name are converted to valid UTF-8 for JSON, so for a file name with invalid bytes
  // they can differ from the name on disk.
  std::string path;
  std::string name;
  std::uint64_t size_bytes = 0;
  // Width and height are the probe's oriented size, and 0 when no headers were read.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Starts as the format the extension suggests and changes to the probe's answer when there is
  // one.
  imaging::SourceFormat format = imaging::SourceFormat::Jpeg;
  std::uint32_t pages = 1;
  std::uint8_t bit_depth = 8;
  bool has_alpha = false;
  // When set, the file was not opened, so the dimensions, pages, bit depth and alpha above are
  // defaults, not facts about the image.
  std::optional<ListedNameError> name_error;
};

}  // namespace velmora::convert

namespace velmora::json {
template <>
struct EnumNames<convert::ConvertWarningCode> {
  // Names stand in enumerator order: MultiPage has the value 1 and names[1] is "multiPage". A new
  // warning code needs its name at the matching position and a larger array size.
  static constexpr std::array<std::string_view, 3> names = {"alphaFlattened", "multiPage", "bitDepth"};
};
template <>
struct Record<convert::ConvertRequest> {
  using R = convert::ConvertRequest;
  static constexpr std::string_view expecting = "struct ConvertRequest";
  // The opt members have a default or may be empty: a request without them means quality 90, no
  // background given and no overwriting.
  static constexpr auto fields = std::tuple{req("input", &R::input),     req("output", &R::output),
                                            req("format", &R::format),   opt("quality", &R::quality),
                                            opt("background", &R::background), opt("overwrite", &R::overwrite)};
};
template <>
struct Record<convert::ConvertOutcome> {
  using O = convert::ConvertOutcome;
  // Keeps the keys and their order in step with to_json for this type in request.cpp.
  static constexpr auto fields = std::tuple{
      field("input", &O::input),       field("output", &O::output),     field("sourceFormat", &O::source_format),
      field("format", &O::format),     field("bytesIn", &O::bytes_in),  field("bytesOut", &O::bytes_out),
      field("width", &O::width),       field("height", &O::height),     field("quality", &O::quality),
      field("lossless", &O::lossless), field("pages", &O::pages),       field("bitDepth", &O::bit_depth),
      field("elapsedMs", &O::elapsed_ms), field("warnings", &O::warnings)};
};
template <>
struct Record<convert::ConvertibleImage> {
  using F = convert::ConvertibleImage;
  // The name error has no key here, since flat takes only the member.
  static constexpr auto fields =
      std::tuple{field("path", &F::path),     field("name", &F::name),         field("sizeBytes", &F::size_bytes),
                 field("width", &F::width),   field("height", &F::height),     field("format", &F::format),
                 field("pages", &F::pages),   field("bitDepth", &F::bit_depth), field("hasAlpha", &F::has_alpha),
                 flat(&F::name_error)};
};
}  // namespace velmora::json
