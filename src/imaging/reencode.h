#pragma once
// The output stage every tool shares once its raster is ready: the output record (format, the
// quality clamped once, the background read by one rule), the one per-format encode, the flatten
// warning, the stopwatch of "elapsedMs" and the warnings every tool reports about its source.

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

// How a tool reads the text of its background colour. Each is some tool's documented behaviour,
// so a tool picks its own rule rather than all sharing one.
enum class BackgroundRule {
  // Absent, null or only white space means white; any other text must parse.
  BlankIsWhite,
  // Absent means white; any text given, blank included, must parse.
  GivenMustParse,
  // Text that does not parse means white: the colour is a styling choice, never a reason to fail.
  WhiteIfInvalid,
};

Result<Rgb> read_background(const std::optional<std::string>& text, BackgroundRule rule);

// Absent, null or only white space means white; any other text must parse as a colour, whatever
// the output format, so a mistyped colour is reported before the file is read.
inline Result<Rgb> background_or_white(const std::optional<std::string>& text) {
  return read_background(text, BackgroundRule::BlankIsWhite);
}

// "#" and three two-digit upper-case hexadecimal numbers: white is "#FFFFFF".
std::string hex_upper(Rgb colour);

// What an output is encoded as: made once per request, before any pixel work, so the quality is
// clamped and the background read in one place.
struct OutputRecord {
  OutputFormat format = OutputFormat::Jpeg;
  std::uint8_t quality = kMaxToolQuality;  // clamped to 10..100; JPEG and WebP only
  Rgb background = kWhite;                 // what JPEG flattens transparency onto
};

Result<OutputRecord> make_output_record(OutputFormat format, std::uint8_t requested_quality,
                                        const std::optional<std::string>& background,
                                        BackgroundRule rule = BackgroundRule::BlankIsWhite);

struct ReencodedImage {
  Bytes bytes;
  std::optional<std::uint8_t> quality;  // none for PNG, which ignores it
  bool lossless = false;
  bool alpha_flattened = false;  // JPEG only: some pixel was not opaque
};

// JPEG flattened onto the background at the quality; PNG lossless; WebP lossy with alpha. The
// ICC profile, when given, goes to every encoder; an EXIF block only where a tool keeps the
// source's metadata on request (the pipeline), never otherwise.
Result<ReencodedImage> reencode(const OutputRecord& output, const RgbaImage& image,
                                const OptionalBytes& icc_profile = {}, const OptionalBytes& exif = {});
// The same for an opaque raster (nothing is flattened).
Result<ReencodedImage> reencode(const OutputRecord& output, const RgbImage& image,
                                const OptionalBytes& icc_profile = {}, const OptionalBytes& exif = {});

// The warnings a tool adds from the source's properties, in order: "multiPage" with the frame
// count from two frames on, "bitDepth" with the bits per channel from `deep_bits` on (16 for the
// tools that warn about 16-bit sources only, 9 for those that warn about anything above 8).
// `Warning` is a tool's own record {code, detail} whose code enumeration names these members.
template <class Warning>
void add_source_warnings(std::vector<Warning>& warnings, const ImageProps& props, std::uint8_t deep_bits = 16) {
  using Code = decltype(Warning::code);
  if (props.frame_count >= 2) warnings.push_back({Code::MultiPage, std::to_string(props.frame_count)});
  if (props.bit_depth >= deep_bits) warnings.push_back({Code::BitDepth, std::to_string(props.bit_depth)});
}

// "alphaFlattened" with the background as "#RRGGBB", when the JPEG encoder flattened something.
template <class Warning>
void add_flatten_warning(std::vector<Warning>& warnings, const ReencodedImage& encoded, Rgb background) {
  using Code = decltype(Warning::code);
  if (encoded.alpha_flattened) warnings.push_back({Code::AlphaFlattened, hex_upper(background)});
}

// Whole milliseconds since `start`, truncated.
std::uint64_t elapsed_ms_since(std::chrono::steady_clock::time_point start);

// The clock of an outcome's "elapsedMs": started where the tool's call starts.
class Stopwatch {
 public:
  std::uint64_t elapsed_ms() const { return elapsed_ms_since(start_); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The fields every re-encoding tool's outcome shares, filled once the output is written.
template <class Outcome, class Request>
void fill_encoded_outcome(Outcome& o, const Request& request, std::uint64_t bytes_in, const ReencodedImage& encoded,
                          const Stopwatch& clock) {
  o.input = request.input;
  o.format = request.format;
  o.bytes_in = bytes_in;
  o.bytes_out = encoded.bytes.size();
  o.quality = encoded.quality;
  o.lossless = encoded.lossless;
  o.elapsed_ms = clock.elapsed_ms();
}

}  // namespace velmora::imaging
