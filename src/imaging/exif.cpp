/*
 * Finds the raw EXIF block in an image file, picking the container search by the file's leading
 * bytes, and reads or rewrites the orientation stored in it. The JPEG, PNG and WebP searches give
 * a view into the caller's buffer, so it is valid only while those bytes live. The orientation
 * functions take such a block, and both rely on locate_ifd0 for the byte order and for an entry
 * count that stays in bounds. Extraction chains the steps: find, copy, reset the copy.
 */
#include "imaging/exif.h"

#include <cstring>

#include "imaging/riff.h"

namespace velmora::imaging {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr char kExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};

bool has_exif_prefix(ByteView p) { return p.size() >= 6 && std::memcmp(p.data(), kExifPrefix, 6) == 0; }

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::optional<ByteView> jpeg_exif(ByteView f) {
  std::size_t at = 2;
  while (f.size() >= at + 4) {
    if (f[at] != 0xFF) return std::nullopt;
    while (at < f.size() && f[at] == 0xFF) ++at;
    if (at >= f.size()) return std::nullopt;
    const std::uint8_t marker = f[at++];
    // End of image or start of scan: past either there are no more header segments to step
    // through.
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    // Restart markers and TEM stand alone with no length field, so reading one here would misplace
    // every later segment.
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
    if (f.size() < at + 2) return std::nullopt;
    const std::size_t length = (std::size_t{f[at]} << 8) | f[at + 1];
    if (length < 2 || at + length > f.size()) return std::nullopt;
    // The length counts its own two bytes, so 9 is the least that holds them, the six-byte prefix
    // and one byte of block. The block then starts at 2 + 6 = 8 from the length field.
    if (marker == 0xE1 && length >= 9 && has_exif_prefix(f.subspan(at + 2, length - 2)))
      return f.subspan(at + 8, length - 8);
    at += length;
  }
  return std::nullopt;
}

std::optional<ByteView> png_exif(ByteView f) {
  std::size_t at = 8;
  while (f.size() >= at + 12) {
    const std::uint32_t length = be32(f.data() + at);
    // A chunk is 12 bytes (length, type, CRC) plus its data. The loop condition keeps this
    // subtraction from wrapping, and the check keeps both the returned view and the next step
    // inside the file.
    if (length > f.size() - at - 12) return std::nullopt;
    if (std::memcmp(f.data() + at + 4, "eXIf", 4) == 0) return f.subspan(at + 8, length);
    at += std::size_t{length} + 12;
  }
  return std::nullopt;
}

std::optional<ByteView> webp_exif(ByteView f) {
  std::optional<ByteView> found;
  riff::walk_chunks(f, [&](const riff::Chunk& c) {
    if (c.fourcc != "EXIF") return true;
    // The prefix is optional here; dropping it when present makes the block start at its
    // byte-order mark either way.
    found = has_exif_prefix(c.payload) ? c.payload.subspan(6) : c.payload;
    return false;
  });
  return found;
}

// IFD0 of a raw block: byte order and the byte offset of its entry table, with how many of its
// entries lie wholly inside the block.
struct Ifd0 {
  bool little = true;
  std::size_t entries_at = 0;
  std::size_t count = 0;
};

std::optional<Ifd0> locate_ifd0(ByteView b) {
  if (b.size() < 8) return std::nullopt;
  Ifd0 ifd;
  if (b[0] == 'I' && b[1] == 'I') ifd.little = true;
  else if (b[0] == 'M' && b[1] == 'M') ifd.little = false;
  else return std::nullopt;
  auto u16 = [&](std::size_t at) {
    return ifd.little ? std::uint16_t(b[at] | (b[at + 1] << 8)) : std::uint16_t((b[at] << 8) | b[at + 1]);
  };
  if (u16(2) != 42) return std::nullopt;
  const std::uint32_t offset = ifd.little ? riff::le32(b.data() + 4) : be32(b.data() + 4);
  // Added in 64 bits, because an offset of 0xFFFFFFFF plus 2 would wrap to 1 in 32 bits and pass.
  if (std::uint64_t{offset} + 2 > b.size()) return std::nullopt;
  const std::size_t declared = u16(offset);
  ifd.entries_at = std::size_t{offset} + 2;
  // A declared count is cut to what fits: 40 bytes with the table at offset 8 leave 30 for
  // entries, so 5 declared become 2. Callers index entries without further bounds checks.
  ifd.count = std::min(declared, (b.size() - offset - 2) / 12);
  return ifd;
}

}  // namespace

std::optional<ByteView> find_exif_block(ByteView f) {
  if (f.size() >= 4 && f[0] == 0xFF && f[1] == 0xD8) return jpeg_exif(f);
  if (f.size() >= 8 && std::memcmp(f.data(), "\x89PNG\r\n\x1A\n", 8) == 0) return png_exif(f);
  if (riff::is_webp(f)) return webp_exif(f);
  return std::nullopt;
}

std::optional<Bytes> extract_exif_normalized(ByteView file) {
  const auto block = find_exif_block(file);
  if (!block) return std::nullopt;
  Bytes out(block->begin(), block->end());
  reset_exif_orientation(out);
  return out;
}

std::optional<std::int64_t> exif_orientation(ByteView b) {
  const auto ifd = locate_ifd0(b);
  if (!ifd) return std::nullopt;
  for (std::size_t i = 0; i < ifd->count; ++i) {
    const std::uint8_t* e = b.data() + ifd->entries_at + i * 12;
    auto u16 = [&](const std::uint8_t* p) {
      return ifd->little ? std::uint16_t(p[0] | (p[1] << 8)) : std::uint16_t((p[0] << 8) | p[1]);
    };
    if (u16(e) != kOrientationTag) continue;
    const std::uint16_t type = u16(e + 2);
    const std::uint32_t count = ifd->little ? riff::le32(e + 4) : be32(e + 4);
    // The first orientation entry decides: a wrong count or type ends the search with no value.
    if (count != 1) return std::nullopt;
    if (type == kTypeShort) return u16(e + 8);
    if (type == kTypeLong) return ifd->little ? riff::le32(e + 8) : be32(e + 8);
    return std::nullopt;
  }
  return std::nullopt;
}

void reset_exif_orientation(std::span<std::uint8_t> b) {
  const auto ifd = locate_ifd0(b);
  if (!ifd) return;
  for (std::size_t i = 0; i < ifd->count; ++i) {
    std::uint8_t* e = b.data() + ifd->entries_at + i * 12;
    auto u16 = [&](const std::uint8_t* p) {
      return ifd->little ? std::uint16_t(p[0] | (p[1] << 8)) : std::uint16_t((p[0] << 8) | p[1]);
    };
    const std::uint32_t count = ifd->little ? riff::le32(e + 4) : be32(e + 4);
    if (u16(e) == kOrientationTag && u16(e + 2) == kTypeShort && count == 1) {
      // A SHORT fills the first two of the four value bytes, so 1 is 01 00 in little-endian and 00
      // 01 in big-endian. The block's size and offsets stay as they were.
      e[8] = ifd->little ? 1 : 0;
      e[9] = ifd->little ? 0 : 1;
      return;
    }
  }
}

}  // namespace velmora::imaging
