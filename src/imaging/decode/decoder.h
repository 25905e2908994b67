#pragma once
// The one interface every format's decoder implements, and the sniffer that picks the decoder
// from the file's first bytes (never from its name).

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

#include "core/result.h"
#include "imaging/image.h"
#include "imaging/source_format.h"

namespace velmora::imaging::decode {

// The state of a source or of its first image, as the failure texts name it.
enum class ImageStatus {
  complete = 0,
  incomplete = -1,       // "incomplete or corrupt image"
  reading_header = -2,   // "incomplete image header"
  unknown_type = -3,     // "unknown or unsupported image format"
  invalid_data = -4,     // "invalid or corrupt image data"
  unexpected_eof = -5,   // "unexpected end of file (truncated image)"
};
std::string_view status_text(ImageStatus status);

template <class T>
using Decoded = std::expected<T, ImageStatus>;
inline std::unexpected<ImageStatus> failed(ImageStatus status) { return std::unexpected(status); }

// What a format's headers say of its first image, before the property rules apply.
struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t orientation = 1;  // as stored; out-of-range values become 1 later
  std::int64_t bit_depth = 8;
  std::uint64_t frame_count = 1;
  bool has_alpha = false;
};

// Colour primaries signalled without an ICC profile (HEIF's nclx box).
enum class SignalledPrimaries { none, display_p3 };

// The first image's pixels as stored: 8-bit RGBA in the source's colour space.
struct StoredImage {
  RgbaImage rgba;
  Bytes icc_profile;  // the source's own RGB profile, empty when none
  SignalledPrimaries primaries = SignalledPrimaries::none;
  bool upright = false;  // the container's transforms are already applied (HEIF)
  bool alpha_premultiplied = false;  // colour multiplied by alpha (libtiff's RGBA reader, some HEIF)
};

class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual SourceFormat format() const = 0;
  // Parses the headers; called once, before decode().
  virtual Decoded<Header> read_header() = 0;
  // Decodes the first image. The caller has checked the header's size against the pixel limit.
  virtual Decoded<StoredImage> decode() = 0;
};

// The system type identifier of the content ("public.jpeg", "com.compuserve.gif", ...), or an
// empty view when the bytes are no image format known here.
std::string_view sniff_type_identifier(ByteView bytes);

// A decoder over the bytes (which must outlive it) for the type identifier, or null when the
// type is not one of the five accepted formats.
std::unique_ptr<Decoder> make_decoder(std::string_view type_identifier, ByteView bytes);

std::unique_ptr<Decoder> make_jpeg_decoder(ByteView bytes);
std::unique_ptr<Decoder> make_png_decoder(ByteView bytes);
std::unique_ptr<Decoder> make_webp_decoder(ByteView bytes);
std::unique_ptr<Decoder> make_heif_decoder(ByteView bytes);
std::unique_ptr<Decoder> make_tiff_decoder(ByteView bytes);

// GIF is read only for its first frame (the GIF tools); it is not an accepted source format.
// Fails with the GIF frame texts ("cannot decode GIF frame: {}", "GIF frame is too large ...").
Result<RgbaImage> decode_gif_first_frame(ByteView bytes);

}  // namespace velmora::imaging::decode
