#pragma once
// The one interface every format's decoder implements, and the sniffer that picks the decoder
// from the file's first bytes (never from its name).

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

#include "core/cancel_point.h"
#include "core/result.h"
#include "imaging/image.h"
#include "imaging/source_format.h"

namespace velmora::imaging::decode {

// The state of a source or of its first image, as the failure texts name it.
enum class ImageStatus {
  Complete = 0,
  Incomplete = -1,     // "incomplete or corrupt image"
  ReadingHeader = -2,  // "incomplete image header"
  UnknownType = -3,    // "unknown or unsupported image format"
  InvalidData = -4,    // "invalid or corrupt image data"
  UnexpectedEof = -5,  // "unexpected end of file (truncated image)"
  Cancelled = -6,      // "cancelled": the item's cancel flag was set midway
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
enum class SignalledPrimaries { None, DisplayP3 };

// The first image's pixels as stored: 8-bit RGBA in the source's colour space.
struct StoredImage {
  RgbaImage rgba;
  Bytes icc_profile;  // the source's own RGB profile, empty when none
  SignalledPrimaries primaries = SignalledPrimaries::None;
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
  // Decodes the first image shrunk on the way to at least `width` × `height` (the stored
  // orientation's sides, each at most the image's), never holding it at full size: JPEG through
  // its scaled IDCT (a size of M/8), WebP through libwebp's scaler, PNG and TIFF by area
  // averaging row by row (both exactly to the size). None where the format or this file gives no
  // such path (the caller then decodes in full, within the pixel limit).
  virtual std::optional<Decoded<StoredImage>> decode_reduced(std::uint32_t width, std::uint32_t height) {
    (void)width, (void)height;
    return std::nullopt;
  }
  // The first image at one byte a pixel, where it is stored as opaque grey of up to 8 bits with
  // no colour profile: each byte the R (= G = B) that decode() would make, its alpha opaque.
  // None where the file is not so (the caller then decodes as usual).
  virtual std::optional<Decoded<GreyImage>> decode_plain_grey() { return std::nullopt; }
};

// The rest of a file whose first bytes a header reader was given: formats whose metadata may
// lie anywhere (TIFF directories, HEIF boxes, PNG and WebP chunks after the image data) read
// what they need from here instead of taking the whole file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Up to `length` bytes from `offset` (fewer at the end of the file); false when reading fails.
  virtual bool read(std::uint64_t offset, std::size_t length, Bytes& out) const = 0;
};

// The system type identifier of the content ("public.jpeg", "com.compuserve.gif", ...), or an
// empty view when the bytes are no image format known here.
std::string_view sniff_type_identifier(ByteView bytes);

// A decoder over the bytes (which, like `more`, must outlive it) for the type identifier, or
// null when the type is not one of the five accepted formats. With `more`, the bytes are the
// start of the file that `more` reads whole: every decoder reads its header so, and the JPEG,
// TIFF and HEIF decoders their pixels too (PNG and WebP decode only from the whole file's bytes).
std::unique_ptr<Decoder> make_decoder(std::string_view type_identifier, ByteView bytes,
                                      const ByteSource* more = nullptr);

std::unique_ptr<Decoder> make_jpeg_decoder(ByteView bytes, const ByteSource* more);
std::unique_ptr<Decoder> make_png_decoder(ByteView bytes, const ByteSource* more);
std::unique_ptr<Decoder> make_webp_decoder(ByteView bytes, const ByteSource* more);
std::unique_ptr<Decoder> make_heif_decoder(ByteView bytes, const ByteSource* more);
std::unique_ptr<Decoder> make_tiff_decoder(ByteView bytes, const ByteSource* more);

// GIF is read only for its first frame (the GIF tools); it is not an accepted source format.
// Fails with the GIF frame texts ("cannot decode GIF frame: {}", "GIF frame is too large ...").
Result<RgbaImage> decode_gif_first_frame(ByteView bytes);

}  // namespace velmora::imaging::decode
