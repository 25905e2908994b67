#include "imaging/reencode.h"


#include "core/text.h"
#include "imaging/alpha.h"
#include "imaging/hex_color.h"

namespace velmora::imaging {

Result<Rgb> background_or_white(const std::optional<std::string>& text) {
  if (!text || text::trim_unicode(*text).empty()) return kWhite;
  return parse_hex_color(*text);
}

std::string hex_upper(Rgb c) { return fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

Result<ReencodedImage> reencode(OutputFormat format, const RgbaImage& image, std::uint8_t quality, Rgb background,
                                const OptionalBytes& icc_profile) {
  ReencodedImage out;
  switch (format) {
    case OutputFormat::Jpeg:
      out.bytes = TRY(encode_jpeg_bytes(image, background, quality, icc_profile, {}, &out.alpha_flattened));
      out.quality = quality;
      break;
    case OutputFormat::Png:
      out.bytes = TRY(encode_png_bytes(image, icc_profile));
      out.lossless = true;
      break;
    case OutputFormat::Webp:
      out.bytes = TRY(encode_webp_bytes(image, quality, icc_profile));
      out.quality = quality;
      break;
  }
  return out;
}

std::uint64_t elapsed_ms_since(std::chrono::steady_clock::time_point start) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace velmora::imaging
