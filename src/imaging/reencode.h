#pragma once
// What the re-encoding tools (convert, rotate, resize, watermark) share once their raster is
// ready: the background rule, the quality clamp, the per-format encode without EXIF, and the
// warnings every such tool reports about its source.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "imaging/decode.h"
#include "imaging/encode.h"

namespace velmora::imaging {

inline constexpr std::uint8_t kMinToolQuality = 10;
inline constexpr std::uint8_t kMaxToolQuality = 100;

inline std::uint8_t clamp_tool_quality(std::uint8_t q) {
  return q < kMinToolQuality ? kMinToolQuality : q > kMaxToolQuality ? kMaxToolQuality : q;
}

// Absent, null or only white space means white; any other text must parse as a colour, whatever
// the output format, so a mistyped colour is reported before the file is read.
Result<Rgb> background_or_white(const std::optional<std::string>& text);

// "#" and three two-digit upper-case hexadecimal numbers: white is "#FFFFFF".
std::string hex_upper(Rgb colour);

struct ReencodedImage {
  Bytes bytes;
  std::optional<std::uint8_t> quality;  // none for PNG, which ignores it
  bool lossless = false;
  bool alpha_flattened = false;  // JPEG only: some pixel was not opaque
};

// JPEG flattened onto the background at `quality`; PNG lossless; WebP lossy with alpha. The ICC
// profile goes to every encoder; EXIF never does. `quality` must already be clamped.
Result<ReencodedImage> reencode(OutputFormat format, const RgbaImage& image, std::uint8_t quality, Rgb background,
                                const OptionalBytes& icc_profile);

// The warnings a tool adds from the source's properties, in order: "multiPage" with the frame
// count from two frames on, "bitDepth" with the bits per channel from `deep_bits` on.
// `Warning` is a tool's own record {code, detail} whose code enumeration names these members.
template <class Warning>
void add_source_warnings(std::vector<Warning>& warnings, const ImageProps& props, std::uint8_t deep_bits = 16) {
  using Code = decltype(Warning::code);
  if (props.frame_count >= 2) warnings.push_back({Code::MultiPage, std::to_string(props.frame_count)});
  if (props.bit_depth >= deep_bits) warnings.push_back({Code::BitDepth, std::to_string(props.bit_depth)});
}

template <class Warning>
void add_flatten_warning(std::vector<Warning>& warnings, const ReencodedImage& encoded, Rgb background) {
  using Code = decltype(Warning::code);
  if (encoded.alpha_flattened) warnings.push_back({Code::AlphaFlattened, hex_upper(background)});
}

// Whole milliseconds since `start`, truncated.
std::uint64_t elapsed_ms_since(std::chrono::steady_clock::time_point start);

// The fields every re-encoding tool's outcome shares, filled once the output is written.
template <class Outcome, class Request>
void fill_encoded_outcome(Outcome& o, const Request& request, std::uint64_t bytes_in, const ReencodedImage& encoded,
                          std::chrono::steady_clock::time_point start) {
  o.input = request.input;
  o.format = request.format;
  o.bytes_in = bytes_in;
  o.bytes_out = encoded.bytes.size();
  o.quality = encoded.quality;
  o.lossless = encoded.lossless;
  o.elapsed_ms = elapsed_ms_since(start);
}

}  // namespace velmora::imaging
