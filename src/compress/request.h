/*
 * Carries the data of a compression from the request to the reported outcome, and ties each record
 * to its JSON keys. The structs hold values only. The specializations in velmora::json at the end
 * pair key strings with member pointers, so a member can be renamed without changing the JSON,
 * while a changed string changes what callers send or receive.
 */
#pragma once
// Records of the compress tool: the request, one encoding step's result, the outcome and the
// batch item, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/batch_item.h"
#include "core/json_write.h"
#include "core/listed_name.h"

namespace velmora::compress {

// The first three share numbering and meaning with imaging::OutputFormat.
enum class CompressFormat { Jpeg, Png, Webp, Gif };

struct CompressRequest {
  PathString input;
  PathString output;
  CompressFormat format = CompressFormat::Jpeg;
  std::uint8_t quality = 82;  // as sent; clamped to 10..100 before use
  // No value means that no size target was sent; zero is a target like any other number.
  std::optional<std::uint64_t> target_bytes;
  bool keep_metadata = false;
  bool overwrite = false;
};

// What one encoding step hands back.
struct CompressedImage {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> warnings;
  // Sixteen bits wide because a full palette of 256 colours would overflow eight.
  std::optional<std::uint16_t> palette_size;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint8_t> quality;
  bool lossless = false;
};

struct CompressOutcome {
  std::string input;
  std::string output;
  CompressFormat format = CompressFormat::Jpeg;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint8_t> quality;
  // Optional like quality, so that an output without a palette differs from one that reports a
  // count.
  std::optional<std::uint16_t> palette_size;
  bool lossless = false;
  std::uint64_t elapsed_ms = 0;
  std::vector<std::string> warnings;
};

using BatchItem = velmora::BatchItem<CompressOutcome>;

// One listed image of a folder.
struct ImageFile {
  std::string path;
  std::string name;
  std::uint64_t size_bytes = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  CompressFormat format = CompressFormat::Jpeg;
  std::optional<ListedNameError> name_error;
};

}  // namespace velmora::compress

namespace velmora::json {
template <>
struct EnumNames<compress::CompressFormat> {
  // Names stand in enumerator order: Webp has the value 2 and names[2] is "webp". A format added
  // to or moved in the enum needs the same change here, including the array size.
  static constexpr std::array<std::string_view, 4> names = {"jpeg", "png", "webp", "gif"};
};
template <>
struct Record<compress::CompressRequest> {
  using R = compress::CompressRequest;
  static constexpr std::string_view expecting = "struct CompressRequest";
  // Input, output and format go in with req, the others with opt. Each opt member either has a
  // default in the struct or is itself optional, which gives a request without that key a defined
  // meaning.
  static constexpr auto fields =
      std::tuple{req("input", &R::input),       req("output", &R::output),
                 req("format", &R::format),     opt("quality", &R::quality),
                 opt("targetBytes", &R::target_bytes), opt("keepMetadata", &R::keep_metadata),
                 opt("overwrite", &R::overwrite)};
};
template <>
struct Record<compress::CompressOutcome> {
  using O = compress::CompressOutcome;
  // Same keys in the same order as to_json for this type in request.cpp. A key changed in one
  // place has to change in the other for both forms to agree.
  static constexpr auto fields =
      std::tuple{field("input", &O::input),         field("output", &O::output),   field("format", &O::format),
                 field("bytesIn", &O::bytes_in),    field("bytesOut", &O::bytes_out), field("width", &O::width),
                 field("height", &O::height),       field("quality", &O::quality), field("paletteSize", &O::palette_size),
                 field("lossless", &O::lossless),   field("elapsedMs", &O::elapsed_ms), field("warnings", &O::warnings)};
};
template <>
struct Record<compress::ImageFile> {
  using F = compress::ImageFile;
  // The name error goes in through flat, which takes no key of its own, unlike the field entries
  // before it.
  static constexpr auto fields =
      std::tuple{field("path", &F::path),   field("name", &F::name),     field("sizeBytes", &F::size_bytes),
                 field("width", &F::width), field("height", &F::height), field("format", &F::format),
                 flat(&F::name_error)};
};
}  // namespace velmora::json
