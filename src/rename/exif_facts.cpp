/*
 * Recognises the container from the first 12 bytes, cuts the TIFF-formatted EXIF block out of it
 * and looks up a few tags there. read_exif_facts picks the block finder and passes its result to
 * facts_of through in_memory; a plain TIFF has no block to cut out and is read in place through
 * window_of. Tiff sees both as the same ReadAt callback, with offsets counted from the TIFF
 * header. Tiff::open has to succeed before a lookup, since it sets the byte order and the first
 * directory. A missing block or bad header gives empty facts, not an error.
 */
#include "rename/exif_facts.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "core/text.h"
#include "rename/buffered_file.h"

namespace velmora::rename {
namespace {

using ReadAt = std::function<bool(std::uint64_t offset, std::size_t length, Bytes& out)>;

std::uint32_t be(const std::uint8_t* p, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// ---- TIFF structure ----------------------------------------------------------------------

class Tiff {
 public:
  explicit Tiff(ReadAt read) : read_(std::move(read)) {}

  bool open() {
    Bytes h;
    if (!read_(0, 8, h)) return false;
    // The byte order must be set before the first u16 or u32: the bytes 2A 00 give 42 when
    // little-endian but 10752 when big-endian.
    if (h[0] == 'I' && h[1] == 'I') little_ = true;
    else if (h[0] == 'M' && h[1] == 'M') little_ = false;
    else return false;
    if (u16(h.data() + 2) != 42) return false;
    ifd0_ = u32(h.data() + 4);
    return true;
  }
  std::uint32_t ifd0() const { return ifd0_; }

  // The entry of a tag in the directory at `ifd`: its type, count and 4-byte value field.
  std::optional<Bytes> entry(std::uint32_t ifd, std::uint16_t tag) {
    Bytes b;
    if (!read_(ifd, 2, b)) return std::nullopt;
    // An entry takes 12 bytes, so the cap of 2048 entries limits this read to 24576 bytes whatever
    // count the file states.
    const std::size_t count = std::min<std::size_t>(u16(b.data()), 2048);
    // A directory cut short is still searched: in_memory returns false but leaves the bytes it
    // had, and the loop takes the whole entries among them. The first entry with the tag wins.
    if (!read_(std::uint64_t{ifd} + 2, count * 12, b) && b.size() < 12) return std::nullopt;
    for (std::size_t i = 0; i + 12 <= b.size(); i += 12)
      if (u16(b.data() + i) == tag) return Bytes(b.begin() + i, b.begin() + i + 12);
    return std::nullopt;
  }

  std::optional<std::uint32_t> pointer(std::uint32_t ifd, std::uint16_t tag) {
    const auto e = entry(ifd, tag);
    if (!e) return std::nullopt;
    const auto type = u16(e->data() + 2);
    // Types 4 (LONG) and 13 (IFD) hold one 32-bit offset, which fits in the value field at byte 8
    // of the entry.
    if (type == 4 || type == 13) return u32(e->data() + 8);
    return std::nullopt;
  }

  std::optional<std::string> text(std::uint32_t ifd, std::uint16_t tag) {
    const auto e = entry(ifd, tag);
    if (!e) return std::nullopt;
    const auto type = u16(e->data() + 2);
    // ASCII, BYTE and UNDEFINED elements are one byte each, so the count below is also the length
    // in bytes.
    if (type != 2 && type != 1 && type != 7) return std::nullopt;
    const std::size_t count = std::min<std::uint32_t>(u32(e->data() + 4), 4096);
    // A value of up to 4 bytes sits in the entry itself; a longer one, such as a 20-byte date,
    // leaves its offset there instead.
    if (count <= 4) return std::string(reinterpret_cast<const char*>(e->data() + 8), count);
    Bytes v;
    if (!read_(u32(e->data() + 8), count, v)) return std::nullopt;
    return std::string(v.begin(), v.end());
  }

 private:
  std::uint16_t u16(const std::uint8_t* p) const {
    return little_ ? std::uint16_t(p[0] | (p[1] << 8)) : std::uint16_t((p[0] << 8) | p[1]);
  }
  std::uint32_t u32(const std::uint8_t* p) const {
    return little_ ? std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                         (std::uint32_t{p[3]} << 24)
                   : be(p, 4);
  }

  ReadAt read_;
  bool little_ = true;
  std::uint32_t ifd0_ = 0;
};

ExifFacts facts_of(ReadAt read) {
  ExifFacts facts;
  Tiff tiff(std::move(read));
  if (!tiff.open()) return facts;
  const auto exif_ifd = tiff.pointer(tiff.ifd0(), 0x8769);
  // In order of preference: when the picture was taken, when it was digitised, then the general
  // date of the first directory. The first two are skipped if there is no EXIF directory.
  const std::pair<std::optional<std::uint32_t>, std::uint16_t> dates[] = {
      {exif_ifd, 0x9003}, {exif_ifd, 0x9004}, {tiff.ifd0(), 0x0132}};
  for (const auto& [ifd, tag] : dates) {
    if (!ifd) continue;
    if (auto t = tiff.text(*ifd, tag)) {
      // The assignment is also the test: a text that is no date leaves taken_date empty and the
      // loop tries the next tag.
      if ((facts.taken_date = exif_date(strip_exif_text(text::to_valid_utf8(*t))))) break;
    }
  }
  if (auto model = tiff.text(tiff.ifd0(), 0x0110)) {
    auto stripped = strip_exif_text(text::to_valid_utf8(*model));
    if (!stripped.empty()) facts.camera_model = std::move(stripped);
  }
  return facts;
}

// The callback owns the block, so the offsets Tiff follows stay valid for as long as the callback
// lives. A read past the end hands over what is left and returns false.
ReadAt in_memory(Bytes block) {
  return [block = std::move(block)](std::uint64_t offset, std::size_t length, Bytes& out) {
    out.clear();
    if (offset >= block.size()) return false;
    const std::size_t n = std::min<std::uint64_t>(length, block.size() - offset);
    out.assign(block.begin() + static_cast<std::ptrdiff_t>(offset),
               block.begin() + static_cast<std::ptrdiff_t>(offset + n));
    return n == length;
  };
}

// Holds a reference to the file, which therefore has to outlive the callback; read_exif_facts
// keeps it on its stack until facts_of returns.
ReadAt window_of(BufferedFile& f, std::uint64_t base) {
  return
      [&f, base](std::uint64_t offset, std::size_t length, Bytes& out) { return f.read(base + offset, length, out); };
}

// ---- Containers --------------------------------------------------------------------------

std::optional<Bytes> jpeg_block(BufferedFile& f) {
  std::uint64_t at = 2;
  Bytes b;
  for (int segments = 0; segments < 1000; ++segments) {
    if (!f.read(at, 4, b) || b[0] != 0xFF) return std::nullopt;
    if (b[1] == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const std::uint8_t marker = b[1];
    // Compressed image data follows 0xDA and 0xD9 ends the image, so the search stops before
    // either.
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    // These markers stand alone with no length field, so just their two bytes are stepped over.
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    const std::uint32_t length = be(b.data() + 2, 2);
    if (length < 2) return std::nullopt;
    // The length counts its own two bytes, so 8 is the least that leaves the 6 bytes compared
    // below. Other data can share this marker, and a segment without the prefix is passed over.
    if (marker == 0xE1 && length >= 8) {
      Bytes seg;
      if (!f.read(at + 4, length - 2, seg)) return std::nullopt;
      if (std::memcmp(seg.data(), "Exif\0\0", 6) == 0) return Bytes(seg.begin() + 6, seg.end());
    }
    at += 2 + length;
  }
  return std::nullopt;
}

std::optional<Bytes> png_block(BufferedFile& f) {
  std::uint64_t at = 8;
  Bytes b;
  for (int chunks = 0; chunks < 100000 && f.read(at, 8, b); ++chunks) {
    const std::uint32_t length = be(b.data(), 4);
    if (std::memcmp(b.data() + 4, "eXIf", 4) == 0) {
      Bytes block;
      // The stated length is checked against 16 MiB before it is used for a read.
      if (length > (16u << 20) || !f.read(at + 8, length, block)) return std::nullopt;
      return block;
    }
    if (std::memcmp(b.data() + 4, "IEND", 4) == 0) return std::nullopt;
    // Steps over the length, type and checksum, 4 bytes each, besides the data. The sum is done in
    // 64 bits because a length near 4 GiB would wrap in 32.
    at += std::uint64_t{length} + 12;
  }
  return std::nullopt;
}

std::optional<Bytes> webp_block(BufferedFile& f) {
  std::uint64_t at = 12;
  Bytes b;
  for (int chunks = 0; chunks < 100000 && f.read(at, 8, b); ++chunks) {
    const std::uint32_t size =
        std::uint32_t{b[4]} | (std::uint32_t{b[5]} << 8) | (std::uint32_t{b[6]} << 16) | (std::uint32_t{b[7]} << 24);
    if (std::memcmp(b.data(), "EXIF", 4) == 0) {
      Bytes block;
      if (size > (16u << 20) || !f.read(at + 8, size, block)) return std::nullopt;
      // Some blocks repeat the JPEG prefix; it has to go, as Tiff expects the byte order mark at
      // offset 0.
      if (block.size() >= 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0)
        block.erase(block.begin(), block.begin() + 6);
      return block;
    }
    // RIFF pads a chunk to an even size without counting the pad byte: a size of 5 moves on by 8 +
    // 5 + 1 = 14.
    at += 8 + std::uint64_t{size} + (size & 1);
  }
  return std::nullopt;
}

}  // namespace

ExifFacts read_exif_facts(const std::string& path) {
  // Opened without waiting and only as a regular file: a FIFO named like an image never blocks.
  auto source = SourceFile::open(name_path(path));
  if (!source) return {};
  BufferedFile f(*source);
  Bytes head;
  // Twelve bytes reach the end of the longest signature, "RIFF", a size and "WEBP"; a shorter file
  // gives empty facts.
  if (!f.read(0, 12, head)) return {};
  std::optional<Bytes> block;
  if (head[0] == 0xFF && head[1] == 0xD8) block = jpeg_block(f);
  else if (std::memcmp(head.data(), "\x89PNG\r\n\x1A\n", 8) == 0) block = png_block(f);
  else if (std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WEBP", 4) == 0)
    block = webp_block(f);
  else if (std::memcmp(head.data(), "II*\0", 4) == 0 || std::memcmp(head.data(), "MM\0*", 4) == 0)
    return facts_of(window_of(f, 0));
  else if (std::memcmp(head.data() + 4, "ftyp", 4) == 0) block = heif_exif_block(f);
  if (!block) return {};
  return facts_of(in_memory(std::move(*block)));
}

std::string strip_exif_text(std::string_view t) {
  auto trim_chars = [](std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
  };
  t = text::trim_unicode(t);
  t = trim_chars(t, '"');
  t = trim_chars(t, '\0');
  // Trimmed again because quotes or NULs may have enclosed white space: a quoted "A1 " becomes
  // "A1" only here.
  t = text::trim_unicode(t);
  return std::string(t);
}

std::optional<std::string> exif_date(std::string_view t) {
  auto digit = [&](std::size_t i) { return t[i] >= '0' && t[i] <= '9'; };
  auto sep = [&](std::size_t i) { return t[i] == ':' || t[i] == '-'; };
  if (t.size() < 10) return std::nullopt;
  if (!(digit(0) && digit(1) && digit(2) && digit(3) && sep(4) && digit(5) && digit(6) && sep(7) && digit(8) &&
        digit(9)))
    return std::nullopt;
  std::string out = std::string(t.substr(0, 4)) + "-" + std::string(t.substr(5, 2)) + "-" + std::string(t.substr(8, 2));
  // A full text has 19 characters, with the time in the last 8, from index 11. With 10 to 18
  // characters the date is returned alone.
  if (t.size() >= 19) out += " " + std::string(t.substr(11, 8));
  return out;
}

}  // namespace velmora::rename
