// The "Exif" item of a HEIF/AVIF file: the top-level "meta" box names it in "iinf" and places it
// in "iloc"; its data is a 4-byte offset to the TIFF header, then the block.

#include <cstring>
#include <string_view>

#include "rename/buffered_file.h"

namespace velmora::rename {
namespace {

// Both limits are checked against sizes stated in the file before the matching read: 8 MiB for the
// "meta" payload and 4 MiB for the "Exif" item.
constexpr std::size_t kMaxMeta = 8u << 20;
constexpr std::size_t kMaxExif = 4u << 20;

// Reads big-endian fields in order. A read past the end returns an empty value, does not move and
// sets bad_ for good, so callers can read several fields and check bad() once.
class Cursor {
 public:
  Cursor(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  bool has(std::size_t k) const { return at_ + k <= n_; }
  std::uint64_t uint(int bytes) {
    // The "iloc" field widths come from the file and may be 0, which means the field is absent and
    // counts as 0.
    if (bytes == 0) return 0;
    if (!has(static_cast<std::size_t>(bytes))) {
      bad_ = true;
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p_[at_++];
    return v;
  }
  std::string_view fourcc() {
    if (!has(4)) {
      bad_ = true;
      return {};
    }
    // The view points into the buffer, so a Box type is valid only while that buffer is unchanged.
    std::string_view s(reinterpret_cast<const char*>(p_ + at_), 4);
    at_ += 4;
    return s;
  }
  std::size_t at() const { return at_; }
  bool bad() const { return bad_; }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

struct Box {
  std::string_view type;
  std::size_t start = 0;  // of the payload, within the parent
  std::size_t size = 0;   // of the payload
};

// The child boxes of a payload.
template <class Visit>
void for_each_box(const std::uint8_t* p, std::size_t n, Visit&& visit) {
  std::size_t at = 0;
  while (at + 8 <= n) {
    Cursor c(p + at, n - at);
    std::uint64_t size = c.uint(4);
    const auto type = c.fourcc();
    if (size == 1) size = c.uint(8);
    else if (size == 0) size = n - at;
    // A box has to cover its own header, which also keeps the loop moving forward, and has to end
    // within its parent.
    if (c.bad() || size < c.at() || size > n - at) return;
    if (!visit(Box{type, at + c.at(), static_cast<std::size_t>(size - c.at())})) return;
    at += static_cast<std::size_t>(size);
  }
}

std::optional<std::uint32_t> exif_item_id(const std::uint8_t* p, std::size_t n) {
  Cursor c(p, n);
  const auto version = c.uint(1);
  c.uint(3);
  // The entry count is skipped, not used: the child boxes are walked to the end of the payload.
  // They start at byte 6 in version 0 and at byte 8 otherwise.
  c.uint(version == 0 ? 2 : 4);
  if (c.bad()) return std::nullopt;
  std::optional<std::uint32_t> found;
  for_each_box(p + c.at(), n - c.at(), [&](const Box& b) {
    if (b.type != "infe") return true;
    Cursor e(p + c.at() + b.start, b.size);
    const auto v = e.uint(1);
    e.uint(3);
    // Entries before version 2 have no four-character item type to compare.
    if (v < 2) return true;
    const auto id = e.uint(v == 2 ? 2 : 4);
    e.uint(2);
    if (e.fourcc() == "Exif" && !e.bad()) found = static_cast<std::uint32_t>(id);
    return !found;
  });
  return found;
}

struct Extent {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

std::optional<Extent> item_extent(const std::uint8_t* p, std::size_t n, std::uint32_t item) {
  Cursor c(p, n);
  const auto version = c.uint(1);
  c.uint(3);
  const auto sizes = c.uint(1);
  const auto more = c.uint(1);
  // Each byte packs two widths: 0x48 means 4-byte offsets and 8-byte lengths.
  const int offset_size = static_cast<int>(sizes >> 4), length_size = static_cast<int>(sizes & 15);
  const int base_size = static_cast<int>(more >> 4), index_size = version >= 1 ? static_cast<int>(more & 15) : 0;
  const auto count = c.uint(version < 2 ? 2 : 4);
  // Testing bad() ends the loop once the data runs out, however large the stated count is.
  for (std::uint64_t i = 0; i < count && !c.bad(); ++i) {
    const auto id = c.uint(version < 2 ? 2 : 4);
    const auto method = version >= 1 ? (c.uint(2) & 15) : 0;
    c.uint(2);
    const auto base = c.uint(base_size);
    const auto extents = c.uint(2);
    std::optional<Extent> first;
    for (std::uint64_t k = 0; k < extents && !c.bad(); ++k) {
      // Each field is read even for items that are not wanted, since the next record starts where
      // this one ends.
      c.uint(index_size);
      const auto off = c.uint(offset_size);
      const auto len = c.uint(length_size);
      if (k == 0) first = Extent{base + off, len};
    }
    // Method 0 means the offset counts from the start of the file, which is how the caller reads
    // it; an item stored another way gives none.
    if (id == item && !c.bad()) return method == 0 ? first : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Bytes> heif_exif_block(BufferedFile& f) {
  std::uint64_t at = 0;
  Bytes head;
  Bytes meta;
  // Sixteen bytes hold the longest header read here: a 4-byte size, the type and an 8-byte size.
  // After parsing, c.at() is 8 or 16, the start of the payload.
  for (int boxes = 0; boxes < 1000 && f.read(at, 16, head); ++boxes) {
    Cursor c(head.data(), head.size());
    std::uint64_t size = c.uint(4);
    const auto type = c.fourcc();
    if (size == 1) size = c.uint(8);
    if (size < c.at()) return std::nullopt;
    if (type == "meta") {
      if (size - c.at() > kMaxMeta || !f.read(at + c.at(), static_cast<std::size_t>(size - c.at()), meta))
        return std::nullopt;
      break;
    }
    at += size;
  }
  // Also covers a file with no "meta" box, where the buffer is still empty.
  if (meta.size() < 4) return std::nullopt;
  const std::uint8_t* body = meta.data() + 4;  // after the version and flags
  const std::size_t body_size = meta.size() - 4;
  std::optional<std::uint32_t> item;
  std::optional<Extent> extent;
  for_each_box(body, body_size, [&](const Box& b) {
    if (b.type == "iinf") item = exif_item_id(body + b.start, b.size);
    return true;
  });
  if (!item) return std::nullopt;
  // A second pass, because "iloc" may come before "iinf" and the item id has to be known first.
  for_each_box(body, body_size, [&](const Box& b) {
    if (b.type == "iloc") extent = item_extent(body + b.start, b.size, *item);
    return !extent;
  });
  // At least 4 bytes are needed for the offset field read below.
  if (!extent || extent->length < 4 || extent->length > kMaxExif) return std::nullopt;
  Bytes data;
  if (!f.read(extent->offset, static_cast<std::size_t>(extent->length), data)) return std::nullopt;
  // The offset counts from after its own field: a value of 6, which skips an "Exif" prefix with
  // two NULs, puts the TIFF header at byte 10.
  const std::uint64_t tiff = 4 + ((std::uint64_t{data[0]} << 24) | (data[1] << 16) | (data[2] << 8) | data[3]);
  if (tiff >= data.size()) return std::nullopt;
  return Bytes(data.begin() + static_cast<std::ptrdiff_t>(tiff), data.end());
}

}  // namespace velmora::rename
