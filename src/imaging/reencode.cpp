/*
 * Turns a finished raster into encoded bytes. The output record settles quality and background
 * first, then a reencode overload picks the encoder by format. Opaque RGB goes straight to the
 * JPEG encoder and is widened to RGBA for the other formats. Colour and encoder errors return to
 * the caller.
 */
#include "imaging/reencode.h"

#include <cstring>

#include "core/text.h"
#include "imaging/alpha.h"
#include "imaging/hex_color.h"

namespace velmora::imaging {
namespace {

RgbaImage opaque_rgba(const RgbImage& rgb) {
  auto out = RgbaImage::uninitialised(rgb.width, rgb.height);
  const std::size_t n = std::size_t{rgb.width} * rgb.height;
  for (std::size_t i = 0; i < n; ++i) {
    // Three bytes in, four out: pixel 2 is copied from offset 6 to offset 8 and its alpha goes to
    // 11. The two writes together set every byte of the uninitialised raster.
    std::memcpy(&out.pixels[i * 4], &rgb.pixels[i * 3], 3);
    out.pixels[i * 4 + 3] = 255;
  }
  return out;
}

}  // namespace

Result<Rgb> read_background(const std::optional<std::string>& text, BackgroundRule rule) {
  if (!text) return kWhite;
  switch (rule) {
    case BackgroundRule::BlankIsWhite:
      // The trim only decides whether the text is blank; the parser below gets it untrimmed.
      if (text::trim_unicode(*text).empty()) return kWhite;
      return parse_hex_color(*text);
    case BackgroundRule::GivenMustParse: return parse_hex_color(*text);
    case BackgroundRule::WhiteIfInvalid: return parse_hex_color(*text).value_or(kWhite);
  }
  return kWhite;
}

std::string hex_upper(Rgb c) { return fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

Result<OutputRecord> make_output_record(OutputFormat format, std::uint8_t requested_quality,
                                        const std::optional<std::string>& background, BackgroundRule rule) {
  return OutputRecord{format, clamp_tool_quality(requested_quality), TRY(read_background(background, rule))};
}

Result<ReencodedImage> reencode(const OutputRecord& output, const RgbaImage& image, const OptionalBytes& icc_profile,
                                const OptionalBytes& exif) {
  ReencodedImage out;
  switch (output.format) {
    case OutputFormat::Jpeg:
      out.bytes =
          TRY(encode_jpeg_bytes(image, output.background, output.quality, icc_profile, exif, &out.alpha_flattened));
      out.quality = output.quality;
      break;
    case OutputFormat::Png:
      out.bytes = TRY(encode_png_bytes(image, icc_profile, exif));
      out.lossless = true;
      break;
    case OutputFormat::Webp:
      out.bytes = TRY(encode_webp_bytes(image, output.quality, icc_profile, exif));
      out.quality = output.quality;
      break;
  }
  return out;
}

Result<ReencodedImage> reencode(const OutputRecord& output, const RgbImage& image, const OptionalBytes& icc_profile,
                                const OptionalBytes& exif) {
  // Passing an RgbaImage selects the overload above, so this does not recurse. JPEG has no alpha
  // to flatten here, so the background goes unused.
  if (output.format != OutputFormat::Jpeg) return reencode(output, opaque_rgba(image), icc_profile, exif);
  ReencodedImage out;
  out.bytes = TRY(encode_jpeg_bytes(image, output.quality, icc_profile, exif));
  out.quality = output.quality;
  return out;
}

std::uint64_t elapsed_ms_since(std::chrono::steady_clock::time_point start) {
  // The steady clock never runs backwards, so an earlier `start` cannot give a negative count for
  // the unsigned cast to wrap.
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace velmora::imaging
