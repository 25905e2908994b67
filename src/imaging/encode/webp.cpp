// Lossy WebP through libwebp, and the RIFF container rebuilt around its chunks when an ICC
// profile or EXIF block is to be carried.

#include <cstring>
#include <limits>

#include <webp/encode.h>

#include "imaging/encode.h"
#include "imaging/riff.h"

namespace velmora::imaging {
namespace {

// The switch has no default, so a compiler can warn when an enumerator lacks a case.
std::string_view error_name(WebPEncodingError e) {
  switch (e) {
    case VP8_ENC_OK: return "VP8_ENC_OK";
    case VP8_ENC_ERROR_OUT_OF_MEMORY: return "VP8_ENC_ERROR_OUT_OF_MEMORY";
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY";
    case VP8_ENC_ERROR_NULL_PARAMETER: return "VP8_ENC_ERROR_NULL_PARAMETER";
    case VP8_ENC_ERROR_INVALID_CONFIGURATION: return "VP8_ENC_ERROR_INVALID_CONFIGURATION";
    case VP8_ENC_ERROR_BAD_DIMENSION: return "VP8_ENC_ERROR_BAD_DIMENSION";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW: return "VP8_ENC_ERROR_PARTITION0_OVERFLOW";
    case VP8_ENC_ERROR_PARTITION_OVERFLOW: return "VP8_ENC_ERROR_PARTITION_OVERFLOW";
    case VP8_ENC_ERROR_BAD_WRITE: return "VP8_ENC_ERROR_BAD_WRITE";
    case VP8_ENC_ERROR_FILE_TOO_BIG: return "VP8_ENC_ERROR_FILE_TOO_BIG";
    case VP8_ENC_ERROR_USER_ABORT: return "VP8_ENC_ERROR_USER_ABORT";
    case VP8_ENC_ERROR_LAST: return "VP8_ENC_ERROR_LAST";
  }
  // Reached only by a value that matches none of the enumerators above.
  return "VP8_ENC_ERROR_LAST";
}

// Appends the low `bytes` bytes of v, lowest first, and drops higher bits: 799 (0x31F) in 3 bytes
// becomes 1F 03 00.
void put_le(Bytes& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_chunk(Bytes& out, std::string_view fourcc, ByteView payload) {
  out.insert(out.end(), fourcc.begin(), fourcc.end());
  put_le(out, static_cast<std::uint32_t>(payload.size()), 4);
  out.insert(out.end(), payload.begin(), payload.end());
  // RIFF chunks start at even offsets. The pad byte is not counted in the size field, so a 5-byte
  // payload is recorded as 5 but takes 8 + 5 + 1 = 14 bytes.
  if (payload.size() & 1) out.push_back(0);
}

}  // namespace

// Walks the chunks once to collect those to keep and the flags, then writes a new file around
// them. Gives nullopt when the input is not WebP, a chunk overruns, nothing is left to keep or the
// result outgrows RIFF's size field.
std::optional<Bytes> rebuild_webp_container(ByteView encoded, std::uint32_t width, std::uint32_t height,
                                            ByteView icc, ByteView exif) {
  if (!riff::is_webp(encoded)) return std::nullopt;
  std::uint32_t flags = 0;
  std::vector<riff::Chunk> kept;
  std::size_t kept_bytes = 0;
  const auto walk = riff::walk_chunks(encoded, [&](const riff::Chunk& c) {
    // Old metadata is dropped even when its replacement is empty, so the output carries just what
    // the caller passed.
    if (c.fourcc == "EXIF" || c.fourcc == "ICCP") return true;
    if (c.fourcc == "VP8X") {
      // The old header is not copied, but its flags carry over to the new one.
      if (c.payload.size() >= 4) flags = riff::le32(c.payload.data());
      return true;
    }
    if (c.fourcc == "ALPH") flags |= kWebpFlagAlpha;
    kept.push_back(c);
    // Must count as put_chunk writes: header, payload and pad.
    kept_bytes += 8 + c.payload.size() + (c.payload.size() & 1);
    return true;
  });
  if (walk == riff::Walk::Overrun || kept.empty()) return std::nullopt;
  // The old metadata bits go first, since their chunks were dropped above.
  flags &= ~(kWebpFlagIcc | kWebpFlagExif);
  if (!icc.empty()) flags |= kWebpFlagIcc;
  if (!exif.empty()) flags |= kWebpFlagExif;
  // 12 bytes of RIFF header and 18 of VP8X (8 of chunk header, 10 of payload), then the chunks.
  const std::uint64_t total = 12 + 18 + kept_bytes + (icc.empty() ? 0 : 8 + icc.size() + (icc.size() & 1)) +
                              (exif.empty() ? 0 : 8 + exif.size() + (exif.size() & 1));
  // The size field is 32 bits wide and leaves out the first 8 bytes of the file.
  if (total - 8 > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  Bytes out;
  out.reserve(static_cast<std::size_t>(total));
  // The four zeros hold the place of the size, filled in once everything is written.
  out.insert(out.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'});
  out.insert(out.end(), {'V', 'P', '8', 'X', 10, 0, 0, 0});
  put_le(out, flags, 4);
  // The canvas is stored as size minus one in 24 bits, so both sides must be at least 1.
  put_le(out, width - 1, 3);
  put_le(out, height - 1, 3);
  // The container wants the colour profile ahead of the image data and EXIF after it.
  if (!icc.empty()) put_chunk(out, "ICCP", icc);
  for (const auto& c : kept) put_chunk(out, c.fourcc, c.payload);
  if (!exif.empty()) put_chunk(out, "EXIF", exif);
  const std::uint32_t riff_size = static_cast<std::uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(riff_size >> (8 * i));
  return out;
}

Result<Bytes> encode_webp_bytes(const RgbaImage& image, std::uint8_t quality, const OptionalBytes& icc_profile,
                                const OptionalBytes& exif) {
  TRY(validate_format_dimensions(OutputFormat::Webp, image.width, image.height));
  // libwebp gets a bare pointer and a stride, so the buffer's length has to be checked here.
  if (image.pixels.size() < image.stride() * image.height) return fail("WebP encode failed: {}", error_name(VP8_ENC_ERROR_BAD_DIMENSION));
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return fail("WebP encode failed: {}", error_name(VP8_ENC_ERROR_INVALID_CONFIGURATION));
  config.lossless = 0;
  config.quality = static_cast<float>(quality);
  config.alpha_compression = 1;
  // Must be set before the import, which then keeps the pixels as ARGB and leaves the conversion
  // to YUV to WebPEncode.
  picture.use_argb = 1;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  // Frees the picture and the output buffer on every return below. Declared after both, it runs
  // while they still exist.
  struct Cleanup {
    WebPPicture& picture;
    WebPMemoryWriter& writer;
    ~Cleanup() {
      WebPPictureFree(&picture);
      WebPMemoryWriterClear(&writer);
    }
  } cleanup{picture, writer};
  if (!WebPPictureImportRGBA(&picture, image.pixels.data(), static_cast<int>(image.stride())))
    return fail("WebP encode failed: {}", error_name(picture.error_code));
  if (!WebPValidateConfig(&config)) return fail("WebP encode failed: {}", error_name(VP8_ENC_ERROR_INVALID_CONFIGURATION));
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  if (!WebPEncode(&config, &picture)) return fail("WebP encode failed: {}", error_name(picture.error_code));
  // A view into the writer's memory, which cleanup frees on return, so the result has to be a
  // copy.
  const ByteView encoded(writer.mem, writer.size);
  const ByteView icc = icc_profile ? ByteView(*icc_profile) : ByteView();
  const ByteView block = exif ? ByteView(*exif) : ByteView();
  // Without metadata the encoder's own file is returned as it is, and likewise when the rebuild
  // gives nothing.
  if (!icc.empty() || !block.empty())
    if (auto rebuilt = rebuild_webp_container(encoded, image.width, image.height, icc, block)) return std::move(*rebuilt);
  return Bytes(encoded.begin(), encoded.end());
}

}  // namespace velmora::imaging
