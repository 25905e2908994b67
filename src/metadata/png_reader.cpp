// The PNG reader behind the inspection: libpng reads a file's header information (and its
// decompressed ICC profile) and decodes compressed text chunks, each within a memory limit.

#include <csetjmp>
#include <cstring>

#include <png.h>
#include <zlib.h>

#include "core/text.h"
#include "metadata/inspect.h"
#include "metadata/png_reader.h"

namespace velmora::metadata {

namespace {

constexpr std::size_t kTextChunkLimit = 16u << 20;

struct Source {
  ByteView bytes;
  std::size_t at = 0;
};

// libpng asks for exact lengths, so a short source is an error, not a partial read. at never
// passes the size, which keeps the subtraction from wrapping; png_error does not return.
void read_bytes(png_structp png, png_bytep out, png_size_t length) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  if (length > s->bytes.size() - s->at) png_error(png, "unexpected end of data");
  std::memcpy(out, s->bytes.data() + s->at, length);
  s->at += length;
}

// libpng requires an error handler that does not return. This one discards the message and jumps
// back to the setjmp in read_info.
[[noreturn]] void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

// Owns the libpng structures of one read.
struct PngRead {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngRead() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (png) info = png_create_info_struct(png);
  }
  ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  PngRead(const PngRead&) = delete;
  PngRead& operator=(const PngRead&) = delete;
};

// Runs png_read_info on the bytes with the given chunk memory limit; false on any libpng error.
// Kept apart so that the longjmp crosses no object with a destructor.
bool read_info(PngRead& r, Source& source, std::size_t limit) {
  // The jump target is valid only until this function returns, so libpng calls that may raise an
  // error belong in here.
  if (!r.png || !r.info) return false;
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &source, read_bytes);
  png_set_chunk_malloc_max(r.png, limit);
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  // Stops at the first IDAT chunk, so pixel data is not decoded and chunks after the image are not
  // seen.
  png_read_info(r.png, r.info);
  return true;
}

void append_chunk(Bytes& out, std::string_view type, ByteView data) {
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers type and data but not the length, so it starts after the length field.
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  put_be32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Each Latin-1 byte is its own code point: 0xE9 becomes the two bytes C3 A9.
std::string latin1_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) text::append_utf8(out, c);
  return out;
}

}  // namespace

// type must hold four bytes. Empty data skips the loop and gives the checksum of the type alone,
// as IEND needs.
std::uint32_t png_crc(std::string_view type, ByteView data) {
  uLong c = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  // zlib takes lengths as uInt: feed large chunks a gigabyte at a time.
  std::size_t at = 0;
  while (at < data.size()) {
    const std::size_t n = std::min<std::size_t>(data.size() - at, 1u << 30);
    c = crc32(c, data.data() + at, static_cast<uInt>(n));
    at += n;
  }
  return static_cast<std::uint32_t>(c);
}

std::optional<Bytes> png_icc_profile(ByteView file) {
  PngRead r;
  Source source{file};
  if (!read_info(r, source, kPngReaderLimit)) return std::nullopt;
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(r.png, r.info, &name, &compression, &profile, &length) == 0 || !profile) return std::nullopt;
  // The profile memory belongs to libpng and is freed with r, so it is copied out.
  return Bytes(profile, profile + length);
}

// Wraps the chunk in a minimal PNG built in memory and lets libpng parse and inflate it. Returns
// nullopt for other chunk types, oversized data, a libpng error or a chunk that yields no text.
std::optional<std::pair<std::string, std::string>> decode_png_text_chunk(std::string_view type, ByteView data) {
  if (type != "zTXt" && type != "iTXt") return std::nullopt;
  if (data.size() > kTextChunkLimit) return std::nullopt;
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr std::uint8_t kIhdr[] = {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0};
  static constexpr std::uint8_t kIdat[] = {0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01};
  Bytes png(std::begin(kSignature), std::end(kSignature));
  // The framing takes 79 bytes: 8 signature, 25 IHDR, 12 around the chunk, 22 IDAT and 12 IEND.
  png.reserve(data.size() + 80);
  append_chunk(png, "IHDR", kIhdr);
  append_chunk(png, type, data);
  // png_read_info runs until it meets an IDAT; without one it would fail at IEND. The text chunk
  // must come before it to be read.
  append_chunk(png, "IDAT", kIdat);
  append_chunk(png, "IEND", {});

  PngRead r;
  Source source{png};
  if (!read_info(r, source, kTextChunkLimit)) return std::nullopt;
  png_textp texts = nullptr;
  const int count = png_get_text(r.png, r.info, &texts, nullptr);
  for (int i = 0; i < count; ++i) {
    const png_text& t = texts[i];
    const std::string_view keyword = t.key ? t.key : "";
    // libpng reports iTXt lengths in itxt_length and leaves text_length at zero for them.
    const std::string_view body(t.text ? t.text : "", t.text ? (type == "iTXt" ? t.itxt_length : t.text_length) : 0);
    if (type == "iTXt" && t.compression >= PNG_ITXT_COMPRESSION_NONE)
      return std::pair{text::to_valid_utf8(keyword), text::to_valid_utf8(body)};
    // zTXt is Latin-1 by the PNG standard while iTXt is UTF-8, hence the different conversions.
    if (type == "zTXt" && t.compression == PNG_TEXT_COMPRESSION_zTXt)
      return std::pair{latin1_to_utf8(keyword), latin1_to_utf8(body)};
  }
  return std::nullopt;
}

}  // namespace velmora::metadata
