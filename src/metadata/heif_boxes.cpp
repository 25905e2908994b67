/*
 * Collects from a HEIF file the EXIF and XMP item ids, their file locations, the largest image
 * extent and the colour profiles. The walk goes from the top-level boxes into "meta" and on to
 * "iinf", "iloc" and the properties in "iprp", all through one header reader and into one shared
 * HeifMeta. It is lenient: a malformed box or entry ends the list it is in, and what was gathered
 * before stays. The EXIF block is found afterwards by matching item ids against the locations.
 */
#include "metadata/heif_boxes.h"

#include <algorithm>

namespace velmora::metadata {

namespace {

// Bounds the work that a count in the file can demand; entries past it are not read.
constexpr std::size_t kMaxItems = 4096;
// Extents past this number are still read, to reach the next item, but no longer add to the
// length.
constexpr std::size_t kMaxExtents = 64;

bool field_size_ok(unsigned n) { return n == 0 || n == 1 || n == 2 || n == 4 || n == 8; }

// A big-endian number of n bytes (0, 1, 2, 4 or 8) at `at`, advancing it; none past `end`.
std::optional<std::uint64_t> read_n(ByteView b, std::uint64_t& at, std::uint64_t end, unsigned n) {
  // A width of 0 yields the value 0 without advancing, so an absent field differs from truncated
  // data, which yields nothing.
  if (at > end || end - at < n) return std::nullopt;
  std::uint64_t v = 0;
  for (unsigned i = 0; i < n; ++i) v = (v << 8) | b[at + i];
  at += n;
  return v;
}

void read_iinf(ByteView b, std::uint64_t start, std::uint64_t end, HeifMeta& meta) {
  if (end - start < 6) return;
  const std::uint8_t version = b[start];
  std::uint64_t count = 0, at = 0;
  if (version == 0) {
    count = be16(b.data() + start + 4);
    at = start + 6;
  } else {
    if (end - start < 8) return;
    count = be32(b.data() + start + 4);
    at = start + 8;
  }
  // Entries are walked by box size, so one that is skipped does not disturb the next.
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(count, kMaxItems); ++i) {
    const auto box = read_box_header(b, at, end);
    if (!box) return;
    const std::uint64_t c = at + box->header;
    at = box->end;
    // Twelve bytes are version and flags (4), a 2-byte id, a 2-byte protection index and the
    // 4-byte type. Version 3 has a 4-byte id, which moves the type from 8 to 10 and needs 14
    // bytes.
    if (box->type != "infe" || box->end - c < 12) continue;
    const std::uint8_t v = b[c];
    std::uint32_t id = 0;
    std::uint64_t type_at = 0;
    if (v == 2) {
      id = be16(b.data() + c + 4);
      type_at = c + 8;
    } else if (v == 3 && box->end - c >= 14) {
      id = be32(b.data() + c + 4);
      type_at = c + 10;
    } else {
      continue;
    }
    const std::string_view type = as_text(b.subspan(type_at, 4));
    if (type == "Exif") meta.exif_items.push_back(id);
    // The name and content type follow the item type; they are searched as one text, so
    // "application/rdf+xml" marks an XMP item wherever it stands there.
    if (type == "mime" && as_text(b.subspan(type_at + 4, box->end - type_at - 4)).find("rdf+xml") != std::string_view::npos)
      meta.xmp_items.push_back(id);
  }
}

void read_iloc(ByteView b, std::uint64_t start, std::uint64_t end, HeifMeta& meta) {
  if (end - start < 8) return;
  const std::uint8_t version = b[start];
  const unsigned offset_size = b[start + 4] >> 4, length_size = b[start + 4] & 15;
  const unsigned base_size = b[start + 5] >> 4;
  // Only versions 1 and 2 have an extent index and a construction method.
  const unsigned index_size = (version == 1 || version == 2) ? (b[start + 5] & 15) : 0;
  if (!field_size_ok(base_size)) return;
  std::uint64_t at = start + 6;
  // Version 2 widens the item count and ids to 4 bytes.
  const auto count = read_n(b, at, end, version == 2 ? 4 : 2);
  if (!count) return;
  const bool sizes_ok = field_size_ok(offset_size) && field_size_ok(length_size) && field_size_ok(index_size);
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(*count, kMaxItems); ++i) {
    const auto id = read_n(b, at, end, version == 2 ? 4 : 2);
    if (!id) return;
    std::uint64_t method = 0;
    if (version == 1 || version == 2) {
      const auto m = read_n(b, at, end, 2);
      if (!m) return;
      method = *m & 15;
    }
    if (!read_n(b, at, end, 2)) return;  // data reference index
    const auto base = read_n(b, at, end, base_size);
    const auto extents = read_n(b, at, end, 2);
    if (!base || !extents) return;
    if (!sizes_ok) return;  // the entry cannot be followed further
    std::uint64_t first = 0, total = 0;
    // Every extent has to be consumed, even when its values are not used, because the next item
    // starts right after the last one.
    for (std::uint64_t x = 0; x < *extents; ++x) {
      if (!read_n(b, at, end, index_size)) return;
      const auto off = read_n(b, at, end, offset_size);
      const auto len = read_n(b, at, end, length_size);
      if (!off || !len) return;
      if (x >= kMaxExtents) continue;
      if (x == 0) first = *off;
      total = sat_add(total, *len);
    }
    // Other construction methods do not give file offsets, so only method 0 items with data are
    // recorded.
    if (total != 0 && method == 0)
      meta.locations.push_back({static_cast<std::uint32_t>(*id), sat_add(*base, first), total});
  }
}

void read_ipco(ByteView b, std::uint64_t start, std::uint64_t end, HeifMeta& meta) {
  std::uint64_t at = start;
  while (end - at >= 8) {
    const auto box = read_box_header(b, at, end);
    if (!box) return;
    const std::uint64_t c = at + box->header, size = box->end - c;
    if (box->type == "ispe" && size >= 12) {
      const std::uint32_t w = be32(b.data() + c + 4), h = be32(b.data() + c + 8);
      // The largest area wins, so a thumbnail of 320 by 240 does not displace a main image of 4032
      // by 3024. The product is taken in 64 bits, as two 32-bit sides can overflow 32.
      if (w && h && (!meta.extent || std::uint64_t{w} * h > std::uint64_t{meta.extent->first} * meta.extent->second))
        meta.extent = std::pair{w, h};
    } else if (box->type == "colr" && size > 4) {
      // The 4-byte kind is followed directly by the profile. The stored view points into the
      // file's bytes, which must outlive the HeifMeta.
      const auto kind = as_text(b.subspan(c, 4));
      if (kind == "prof" || kind == "rICC") meta.profiles.push_back(b.subspan(c + 4, size - 4));
    }
    at = box->end;
    // The subtraction gives the box's own start; a box that does not advance ends the walk.
    if (box->end <= c - box->header) return;
  }
}

void read_meta(ByteView b, std::uint64_t start, std::uint64_t end, HeifMeta& meta) {
  std::uint64_t at = start;
  // Read only after the walk; if "iloc" occurs more than once, the last one counts.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> iloc;
  while (end >= at && end - at >= 8) {
    const auto box = read_box_header(b, at, end);
    if (!box) break;
    const std::uint64_t c = at + box->header;
    if (box->type == "iinf") read_iinf(b, c, box->end, meta);
    if (box->type == "iloc") iloc = std::pair{c, box->end};
    if (box->type == "iprp") {
      // The properties lie one level deeper, in "ipco" inside "iprp", so the children are walked
      // here in the same way.
      std::uint64_t p = c;
      while (box->end - p >= 8) {
        const auto child = read_box_header(b, p, box->end);
        if (!child) break;
        if (child->type == "ipco") read_ipco(b, p + child->header, child->end, meta);
        if (child->end <= p) break;
        p = child->end;
      }
    }
    if (box->end <= at) break;
    at = box->end;
  }
  if (iloc) read_iloc(b, iloc->first, iloc->second, meta);
}

}  // namespace

// Needs 8 readable bytes at position. The returned end is absolute, never past the given end and
// never before the end of the header, which callers rely on when subtracting.
std::optional<BoxHeader> read_box_header(ByteView b, std::uint64_t position, std::uint64_t end) {
  end = std::min<std::uint64_t>(end, b.size());
  if (position > end || end - position < 8) return std::nullopt;
  const std::uint64_t size32 = be32(b.data() + position);
  BoxHeader h;
  h.type = as_text(b.subspan(position + 4, 4));
  std::uint64_t size = size32;
  h.header = 8;
  // A 32-bit size of 1 means the real size is in the next 8 bytes, making the header 16 bytes
  // long; 0 means the box runs to the end of the range. Sizes 2 to 7 are smaller than the header
  // and are rejected.
  if (size32 == 1) {
    if (end - position < 16) return std::nullopt;
    size = be64(b.data() + position + 8);
    if (size < 16) return std::nullopt;
    h.header = 16;
  } else if (size32 == 0) {
    size = end - position;
  } else if (size32 < 8) {
    return std::nullopt;
  }
  if (size > UINT64_MAX - position) return std::nullopt;
  // An overlong box is clipped, not refused: at 100 with size 1000 in a range ending at 600, it
  // ends at 600.
  h.end = std::min(position + size, end);
  return h;
}

HeifMeta read_heif_meta(ByteView b) {
  HeifMeta meta;
  std::uint64_t at = 0;
  while (b.size() - at >= 8) {
    const auto box = read_box_header(b, at, b.size());
    if (!box) break;
    // "meta" is a full box: its children start after the version and flags.
    if (box->type == "meta" && box->end - at >= box->header + 4) read_meta(b, at + box->header + 4, box->end, meta);
    if (box->end <= at) break;
    at = box->end;
  }
  return meta;
}

std::optional<ByteView> heif_exif_block(ByteView file, const HeifMeta& meta) {
  for (std::uint32_t id : meta.exif_items) {
    for (const auto& loc : meta.locations) {
      // Locations outside the file or too short for the 4-byte offset are passed over, and the
      // search continues.
      if (loc.id != id || !fits(loc.offset, loc.length, file.size()) || loc.length < 4) continue;
      const ByteView item = file.subspan(loc.offset, loc.length);
      const std::uint32_t skip = be32(item.data());
      // The first usable location decides: if its header offset leaves the item, no later item is
      // tried. An offset of 6 puts the TIFF header at byte 10.
      if (!fits(4, skip, item.size())) return std::nullopt;
      return item.subspan(4 + skip);
    }
  }
  return std::nullopt;
}

}  // namespace velmora::metadata
