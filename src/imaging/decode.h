#pragma once
// Decoding: the bytes of a JPEG, PNG, WebP, HEIC/HEIF or TIFF file into an upright 8-bit RGBA
// raster with straight alpha, in sRGB unless the caller keeps a wide-gamut source (then the
// raster stays in the source's space and its ICC profile travels with it); reading the
// properties alone without decoding pixels; the first frame of a GIF.

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "core/source_file.h"
#include "core/work_limiter.h"
#include "imaging/image.h"
#include "imaging/source_format.h"

namespace velmora::imaging {

// No image of more pixels than this is decoded.
inline constexpr std::uint64_t kMaxDecodedPixels = 100'000'000;

// The properties of the first image of a source.
struct ImageProps {
  std::uint32_t width = 0;  // stored size, before orientation; 0 when unreadable
  std::uint32_t height = 0;
  std::uint32_t oriented_width = 0;  // as displayed: swapped for orientations 5 to 8
  std::uint32_t oriented_height = 0;
  std::uint32_t frame_count = 1;  // images (pages, frames) in the source, saturated
  std::uint16_t orientation = 1;  // EXIF orientation, always 1 to 8
  std::uint8_t bit_depth = 8;     // bits per channel as stored, 1 to 255
  SourceFormat format = SourceFormat::Jpeg;
  bool has_alpha = false;
};

struct DecodedImage {
  RgbaImage rgba;                    // upright, straight alpha
  std::optional<Bytes> icc_profile;  // only for a kept wide-gamut source; absent means sRGB
  ImageProps props;                  // read before decoding; the raster's own size is authoritative
  WorkLimiter::Permit work;          // this image's share of the process's image work, held while it lives
};

// A source file as the decoders open it: through SourceFile (never waiting on a FIFO, only a
// regular file), failing with "cannot open image: {path}", or "invalid file path: {path}" for an
// empty path or one holding a NUL. The *_path entry points below open through it.
Result<SourceFile> open_image_source(const ResolvedPath& path);

// Decodes the first image of a whole file in memory.
Result<DecodedImage> decode_image_bytes(ByteView bytes, bool keep_wide_gamut);
// The same under the share of the work bound that the caller took for this very image before it
// read the file (see work_permit_for); an empty permit is taken here as above.
Result<DecodedImage> decode_image_bytes(ByteView bytes, bool keep_wide_gamut, WorkLimiter::Permit work);
// A decode that leaves a plain grey picture at one byte a pixel: an upright PNG of opaque grey
// of up to 8 bits with no colour profile. `grey` then holds the levels that `image.rgba` would
// have had in each of R, G and B (alpha opaque), and `image.rgba` is empty; any other source
// decodes as decode_image_bytes(bytes, false) does, with the same failures.
struct DecodedGreyOrRgba {
  DecodedImage image;
  std::optional<GreyImage> grey;
};
Result<DecodedGreyOrRgba> decode_image_bytes_keep_grey(ByteView bytes);

// The share of the work bound for decoding the image at `path`, waited for from its header
// alone (the file closed meanwhile), so that a command waiting its turn holds none of it; empty
// when the header does not tell (the decode then takes its own, or fails).
WorkLimiter::Permit work_permit_for(const ResolvedPath& path);

// The same, where the format shrinks while decoding (JPEG's scaled IDCT) no larger than needed for
// an upright raster of at least `min_width` × `min_height`; other formats, and sizes the decoder
// cannot reach, decode in full. The raster's own size tells which came; the properties are the
// full image's either way, and so is the pixel limit. A permit the caller took for this image
// is held by the result; without one the decode takes its own.
Result<DecodedImage> decode_image_bytes_at_least(ByteView bytes, bool keep_wide_gamut, std::uint32_t min_width,
                                                 std::uint32_t min_height, WorkLimiter::Permit work = {});

// The first image shrunk so that its longer side is at most `max_edge` (never enlarged):
// upright, sRGB, straight alpha, for thumbnails. Where the format lets the decoder shrink while
// decoding (JPEG, still WebP, PNG without interlacing, TIFF in strips or tiles) the full-size
// raster is never made and no pixel limit applies; elsewhere it is decoded in full within the
// limit and then reduced. The last step averages areas (imaging/area_reduce.h).
Result<DecodedImage> decode_image_reduced(ByteView bytes, std::uint32_t max_edge);
// The same for a file: JPEG is streamed and TIFF read where its strips and tiles lie, neither
// held whole; other formats are read into memory first (their compressed bytes, not pixels).
Result<DecodedImage> decode_image_path_reduced(const std::string& path, std::uint32_t max_edge);
Result<DecodedImage> decode_image_source_reduced(const SourceFile& file, std::uint32_t max_edge);

// Properties from the headers alone: no pixel is decoded.
Result<ImageProps> probe_image_bytes(ByteView bytes);
// The same for a file; it reads only as much of the file as the headers need (whole files only
// for formats whose metadata may sit anywhere, such as TIFF and HEIF).
Result<ImageProps> probe_image_path(const std::string& path);
Result<ImageProps> probe_image_source(const SourceFile& file);

// The first frame of a GIF, composed on its logical screen: sRGB, no orientation, no properties.
Result<RgbaImage> decode_gif_frame_bytes(ByteView bytes);

}  // namespace velmora::imaging
