#pragma once
// The encoders: a raster into the bytes of a whole JPEG (mozjpeg), lossy WebP (libwebp) or
// 8-bit PNG (libpng) file, each carrying an optional ICC profile and EXIF block; and the
// per-format size limits. Metadata travels only when the caller hands it over.

#include <cstdint>
#include <optional>

#include "core/result.h"
#include "imaging/image.h"
#include "imaging/output_format.h"

namespace velmora::imaging {

// The largest width or height of a JPEG and of a WebP output (16383, not 16384). Not spelled
// JPEG_MAX_DIMENSION: libjpeg's headers define that as a macro.
inline constexpr std::uint32_t kJpegMaxDimension = 65500;
inline constexpr std::uint32_t kWebpMaxDimension = 16383;
// 65527 + 6 prefix bytes + 2 length bytes = 65535, the largest JPEG segment.
inline constexpr std::size_t kJpegMaxExifBytes = 65527;
// 65519 + 14 header bytes + 2 length bytes = 65535.
inline constexpr std::size_t kJpegIccChunkBytes = 65519;
inline constexpr std::size_t kJpegMaxIccChunks = 255;
inline constexpr std::uint32_t kWebpFlagIcc = 0x20;
inline constexpr std::uint32_t kWebpFlagAlpha = 0x10;
inline constexpr std::uint32_t kWebpFlagExif = 0x08;

// Width or height 0: "invalid image dimensions ({}x{})"; JPEG above 65500 or WebP above 16383 a
// side: their limit messages; PNG has no upper limit.
Status validate_format_dimensions(OutputFormat format, std::uint32_t width, std::uint32_t height);
// The same check on a source's upright size read from its headers alone, so a source the format
// cannot hold is refused before any pixel is decoded. A source whose headers cannot be read is
// let through: decoding then answers its own error.
Status validate_source_dimensions(OutputFormat format, ByteView source);

// An EXIF block is the raw TIFF structure without a container prefix; an empty ICC profile or
// EXIF block counts as absent.
using OptionalBytes = std::optional<Bytes>;

// How hard the JPEG encoder works for a smaller file: `smallest` is every tool's output;
// `fast` (baseline, optimised Huffman tables, no trellis) serves cache files such as thumbnails,
// where a few percent of size are not worth four times the time.
enum class JpegEffort { Smallest, Fast };

// Progressive JPEG with trellis quantisation and optimised scans; EXIF in one APP1 marker (left
// out above 65527 bytes), the ICC profile in APP2 chunks (left out above 255 chunks).
Result<Bytes> encode_jpeg_bytes(const RgbImage& image, std::uint8_t quality, const OptionalBytes& icc_profile = {},
                                const OptionalBytes& exif = {}, JpegEffort effort = JpegEffort::Smallest);

// The same for RGBA flattened onto `background` (as flatten_alpha_onto): an opaque raster is read
// as it stands, with no flattened copy, to the same bytes. `transparent`, when given, learns
// whether some pixel was below 255.
Result<Bytes> encode_jpeg_bytes(const RgbaImage& image, Rgb background, std::uint8_t quality,
                                const OptionalBytes& icc_profile = {}, const OptionalBytes& exif = {},
                                bool* transparent = nullptr, JpegEffort effort = JpegEffort::Smallest);

// Lossy WebP (alpha kept). With metadata the RIFF container is rebuilt: VP8X, ICCP, the encoded
// chunks, EXIF; without, libwebp's output is returned unchanged.
Result<Bytes> encode_webp_bytes(const RgbaImage& image, std::uint8_t quality, const OptionalBytes& icc_profile = {},
                                const OptionalBytes& exif = {});

// 8-bit PNG: RGB when every pixel is opaque, else RGBA; IHDR, iCCP, eXIf, then the image data.
Result<Bytes> encode_png_bytes(const RgbaImage& image, const OptionalBytes& icc_profile = {},
                               const OptionalBytes& exif = {});

// How hard the PNG encoder works for a smaller file: `Smallest` (deflate level 6) is every tool's
// output; `Fast` (run-length deflate, the same row filters) serves previews written after every
// edit and read once, where a photo some percent larger is not worth twice the time and more.
enum class PngEffort { Smallest, Fast };

class PngBlocks;  // imaging/encode/png_rows.h

// The same without metadata at an effort; with `kept`, the image data of rows unchanged since
// the last PNG made through it is taken from there (see PngBlocks).
Result<Bytes> encode_png_bytes(const RgbaImage& image, PngEffort effort, PngBlocks* kept = nullptr);

// An indexed image: palette entries as PLTE bytes (R, G, B each), their alphas as tRNS bytes
// (up to the last entry that is not opaque; empty when all are), and rows of packed indices.
struct IndexedPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 8;  // 1, 2, 4 or 8
  ByteView palette_rgb;
  ByteView palette_alpha;
  ByteView rows;
  std::size_t row_bytes = 0;
};

// Indexed PNG: IHDR, iCCP, PLTE, tRNS, eXIf, then the image data.
Result<Bytes> encode_indexed_png_bytes(const IndexedPng& image, const OptionalBytes& icc_profile = {},
                                       const OptionalBytes& exif = {});

// The WebP container rebuilt around libwebp's chunks with the metadata placed; none when the
// encoded file cannot be walked (the caller then keeps it without metadata).
std::optional<Bytes> rebuild_webp_container(ByteView encoded, std::uint32_t width, std::uint32_t height,
                                            ByteView icc_profile, ByteView exif);

}  // namespace velmora::imaging
