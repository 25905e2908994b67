#pragma once
// Records of the compress tool: the request, one encoding step's result, the outcome and the
// batch item, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"

namespace velmora::compress {

// The first three share numbering and meaning with imaging::OutputFormat.
enum class CompressFormat { Jpeg, Png, Webp, Gif };

struct CompressRequest {
  std::string input;
  std::string output;
  CompressFormat format = CompressFormat::Jpeg;
  std::uint8_t quality = 82;  // as sent; clamped to 10..100 before use
  std::optional<std::uint64_t> target_bytes;
  bool keep_metadata = false;
  bool overwrite = false;
};

// What one encoding step hands back.
struct CompressedImage {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> warnings;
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
  std::optional<std::uint16_t> palette_size;
  bool lossless = false;
  std::uint64_t elapsed_ms = 0;
  std::vector<std::string> warnings;
};

struct BatchItem {
  std::size_t index = 0;
  std::string input;
  std::optional<CompressOutcome> outcome;
  std::optional<std::string> error;
  bool cancelled = false;
};

// One listed image of a folder.
struct ImageFile {
  std::string path;
  std::string name;
  std::uint64_t size_bytes = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  CompressFormat format = CompressFormat::Jpeg;
};

OJson to_json(const CompressOutcome& outcome);
OJson to_json(const BatchItem& item);
OJson to_json(const ImageFile& file);

}  // namespace velmora::compress

namespace velmora::json {
template <>
struct EnumNames<compress::CompressFormat> {
  static constexpr std::array<std::string_view, 4> names = {"jpeg", "png", "webp", "gif"};
};
template <>
struct Record<compress::CompressRequest> {
  using R = compress::CompressRequest;
  static constexpr std::string_view expecting = "struct CompressRequest";
  static constexpr auto fields =
      std::tuple{req("input", &R::input),       req("output", &R::output),
                 req("format", &R::format),     opt("quality", &R::quality),
                 opt("targetBytes", &R::target_bytes), opt("keepMetadata", &R::keep_metadata),
                 opt("overwrite", &R::overwrite)};
};
}  // namespace velmora::json
