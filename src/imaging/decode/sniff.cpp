// Which format a file holds, from its first bytes only.

#include <cstring>

#include "imaging/decode/decoder.h"

namespace velmora::imaging::decode {
namespace {

// Compares a file's leading bytes with fixed signatures to get a type identifier string, maps such
// an identifier to a decoder, and words decode statuses for display. The steps share no state: the
// identifier is the only link between sniffing and choosing a decoder, so its spelling must match
// in both. Each signature test checks the length first, so short or empty input simply fails to
// match and ends as an empty identifier.
bool starts_with(ByteView bytes, std::size_t offset, std::string_view magic) {
  return bytes.size() >= offset + magic.size() &&
         std::memcmp(bytes.data() + offset, magic.data(), magic.size()) == 0;
}

// ISO base media files (HEIF, AVIF) name their brands in the leading "ftyp" box.
std::string_view sniff_ftyp(ByteView bytes) {
  if (!starts_with(bytes, 4, "ftyp") || bytes.size() < 16) return {};
  std::size_t box = (std::size_t{bytes[0]} << 24) | (std::size_t{bytes[1]} << 16) |
                    (std::size_t{bytes[2]} << 8) | bytes[3];
  // The loop below relies on a box that covers its 16-byte fixed part; sizes of 0 and 1, which ISO
  // files use for special meanings, are turned away here too.
  if (box < 16) return {};
  // The declared size may exceed the bytes at hand, so the brand scan stops at whichever ends
  // first.
  box = std::min(box, bytes.size());
  auto brand_at = [&](std::size_t at) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + at, 4);
  };
  auto is_heic = [](std::string_view b) {
    return b == "heic" || b == "heix" || b == "heim" || b == "heis" || b == "hevc" || b == "hevx";
  };
  auto is_avif = [](std::string_view b) { return b == "avif" || b == "avis"; };
  const std::string_view major = brand_at(8);
  if (is_heic(major)) return "public.heic";
  if (is_avif(major)) return "public.avif";
  bool heif = major == "mif1" || major == "msf1";
  bool heic = false, avif = false;
  // Compatible brands start at 16, after the major brand at 8 and the minor version at 12; a box
  // of 24 bytes gives brands at 16 and 20.
  for (std::size_t at = 16; at + 4 <= box; at += 4) {
    const auto b = brand_at(at);
    heic = heic || is_heic(b);
    avif = avif || is_avif(b);
    heif = heif || b == "mif1" || b == "msf1";
  }
  // A specific brand outranks the generic ones: major "mif1" with a compatible "heic" gives
  // public.heic, not public.heif.
  if (heic) return "public.heic";
  if (avif) return "public.avif";
  if (heif) return "public.heif";
  return {};
}

}  // namespace

std::string_view sniff_type_identifier(ByteView bytes) {
  if (starts_with(bytes, 0, "\xFF\xD8\xFF")) return "public.jpeg";
  if (starts_with(bytes, 0, "\x89PNG\r\n\x1A\n")) return "public.png";
  if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP")) return "org.webmproject.webp";
  if (starts_with(bytes, 0, "GIF87a") || starts_with(bytes, 0, "GIF89a")) return "com.compuserve.gif";
  // The explicit length keeps the zero byte in the signature; without it "MM\0*" would shrink to
  // "MM".
  if (starts_with(bytes, 0, std::string_view("II*\0", 4)) || starts_with(bytes, 0, std::string_view("MM\0*", 4)) ||
      starts_with(bytes, 0, std::string_view("II+\0", 4)) || starts_with(bytes, 0, std::string_view("MM\0+", 4)))
    return "public.tiff";
  if (auto iso = sniff_ftyp(bytes); !iso.empty()) return iso;
  // Two letters are weak evidence, so the info header's size at offset 14 must also be a known
  // one: bytes 28 00 give 40.
  if (starts_with(bytes, 0, "BM") && bytes.size() >= 18) {
    const unsigned info = bytes[14] | (bytes[15] << 8);
    if (info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 || info == 124)
      return "com.microsoft.bmp";
  }
  if (starts_with(bytes, 0, std::string_view("\0\0\1\0", 4))) return "com.microsoft.ico";
  if (starts_with(bytes, 0, "8BPS")) return "com.adobe.photoshop-image";
  if (starts_with(bytes, 0, std::string_view("\0\0\0\x0CjP  ", 8))) return "public.jpeg-2000";
  if (starts_with(bytes, 0, "\x76\x2F\x31\x01")) return "com.ilm.openexr-image";
  if (starts_with(bytes, 0, "\xFF\x0A") || starts_with(bytes, 0, std::string_view("\0\0\0\x0CJXL ", 8)))
    return "public.jxl";
  return {};
}

std::unique_ptr<Decoder> make_decoder(std::string_view type_identifier, ByteView bytes, const ByteSource* more) {
  if (type_identifier == "public.jpeg") return make_jpeg_decoder(bytes, more);
  if (type_identifier == "public.png") return make_png_decoder(bytes, more);
  if (type_identifier == "org.webmproject.webp") return make_webp_decoder(bytes, more);
  if (type_identifier == "public.heic" || type_identifier == "public.heif") return make_heif_decoder(bytes, more);
  if (type_identifier == "public.tiff") return make_tiff_decoder(bytes, more);
  // Some types that sniffing recognises, such as public.gif's counterpart com.compuserve.gif or
  // public.avif, have no decoder here and give null, so callers must check.
  return nullptr;
}

std::string_view status_text(ImageStatus status) {
  switch (status) {
    case ImageStatus::UnexpectedEof: return "unexpected end of file (truncated image)";
    case ImageStatus::InvalidData: return "invalid or corrupt image data";
    case ImageStatus::UnknownType: return "unknown or unsupported image format";
    case ImageStatus::ReadingHeader: return "incomplete image header";
    case ImageStatus::Incomplete: return "incomplete or corrupt image";
    case ImageStatus::Cancelled: return kCancelledText;
    case ImageStatus::Complete: break;
  }
  return "unreadable image source";
}

}  // namespace velmora::imaging::decode
