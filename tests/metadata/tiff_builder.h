/*
 * Turns short lists of tags into the bytes of a little-endian TIFF block and wraps such a block
 * for JPEG, with PNG and WebP helpers declared beside it. The entry helpers set type and count to
 * match the value, tiff_block lays the entries out and links the IFDs by offsets from its own
 * first byte, and exif_app1 puts the result behind the Exif prefix in a segment. Whole files are
 * then plain concatenations made with append.
 */
#pragma once
// Small EXIF (TIFF-structured) blocks and container files built in a few lines for the tests.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/image.h"
#include "support/png_file.h"

namespace velmora::metadata::testing {

using imaging::Bytes;

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  Bytes value;  // count × unit size bytes, little-endian
};

// Keeps the low n bytes, least significant first: le(0x0102, 2) gives 02 01. Higher bits are
// dropped silently, and n must not exceed 8.
inline Bytes le(std::uint64_t v, int n) {
  Bytes b;
  for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  return b;
}
// The count takes in the closing zero, so "ab" has count 3.
inline Entry ascii(std::uint16_t tag, std::string_view s) {
  Bytes v(s.begin(), s.end());
  v.push_back(0);
  return {tag, 2, std::uint32_t(v.size()), v};
}
inline Entry short_(std::uint16_t tag, std::uint16_t v) { return {tag, 3, 1, le(v, 2)}; }
inline Entry long_(std::uint16_t tag, std::uint32_t v) { return {tag, 4, 1, le(v, 4)}; }
// The count is the number of pairs, not of integers or bytes; each pair takes 8 bytes, so even one
// is too long to sit inside its entry.
inline Entry rationals(std::uint16_t tag, std::vector<std::pair<std::uint32_t, std::uint32_t>> parts) {
  Bytes v;
  for (auto [n, d] : parts) {
    auto a = le(n, 4), b = le(d, 4);
    v.insert(v.end(), a.begin(), a.end());
    v.insert(v.end(), b.begin(), b.end());
  }
  return {tag, 5, std::uint32_t(parts.size()), v};
}
inline Entry undefined(std::uint16_t tag, Bytes v) { return {tag, 7, std::uint32_t(v.size()), v}; }

// IFD0 with optional Exif and GPS sub-IFDs (pointers added) and an optional IFD1.
struct TiffLayout {
  std::vector<Entry> ifd0{}, exif{}, gps{}, ifd1{};
};

inline Bytes tiff_block(const TiffLayout& layout) {
  Bytes out = {'I', 'I', 42, 0, 8, 0, 0, 0};
  struct Pending {
    std::size_t at;
    const std::vector<Entry>* entries;
  };
  // Writes an IFD at the end; returns the position of each pointer slot to patch.
  auto write_ifd = [&](std::vector<Entry> entries, std::size_t& next_slot, std::vector<std::pair<std::uint16_t, std::size_t>>& slots) {
    const std::size_t start = out.size();
    auto n = le(entries.size(), 2);
    out.insert(out.end(), n.begin(), n.end());
    // Long values start after the 2-byte entry count, 12 bytes per entry and the 4-byte next
    // pointer: one entry in an IFD at offset 8 puts them at 26.
    std::size_t data_at = start + 2 + 12 * entries.size() + 4;
    Bytes data;
    for (const auto& e : entries) {
      auto a = le(e.tag, 2), b = le(e.type, 2), c = le(e.count, 4);
      out.insert(out.end(), a.begin(), a.end());
      out.insert(out.end(), b.begin(), b.end());
      out.insert(out.end(), c.begin(), c.end());
      // Taken before the value is written, so out.size() is the offset of the value field that
      // patch overwrites later.
      if (e.tag == 0x8769 || e.tag == 0x8825) slots.emplace_back(e.tag, out.size());
      if (e.value.size() <= 4) {
        Bytes v = e.value;
        v.resize(4, 0);
        out.insert(out.end(), v.begin(), v.end());
      } else {
        auto off = le(data_at + data.size(), 4);
        out.insert(out.end(), off.begin(), off.end());
        data.insert(data.end(), e.value.begin(), e.value.end());
        // Padding keeps the next long value, and an IFD written after this one, on an even offset.
        if (data.size() & 1) data.push_back(0);
      }
    }
    next_slot = out.size();
    out.insert(out.end(), {0, 0, 0, 0});
    out.insert(out.end(), data.begin(), data.end());
    return start;
  };
  auto patch = [&](std::size_t at, std::size_t value) {
    auto v = le(value, 4);
    std::copy(v.begin(), v.end(), out.begin() + at);
  };
  std::vector<Entry> ifd0 = layout.ifd0;
  // The pointers go in with value 0 before IFD0 is laid out, because each extra entry moves its
  // data by 12 bytes; the real targets are patched in afterwards.
  if (!layout.exif.empty()) ifd0.push_back(long_(0x8769, 0));
  if (!layout.gps.empty()) ifd0.push_back(long_(0x8825, 0));
  std::size_t next0 = 0, unused = 0;
  std::vector<std::pair<std::uint16_t, std::size_t>> slots, ignored;
  write_ifd(ifd0, next0, slots);
  for (auto [tag, slot] : slots) {
    const auto& entries = tag == 0x8769 ? layout.exif : layout.gps;
    // write_ifd finishes growing out before patch takes an iterator into it, and the slot is an
    // index, so a reallocation harms neither.
    patch(slot, write_ifd(entries, unused, ignored));
  }
  // IFD1 is reached through the next-IFD field of IFD0 and not through a tag; the field stays 0
  // when there is no IFD1.
  if (!layout.ifd1.empty()) patch(next0, write_ifd(layout.ifd1, unused, ignored));
  return out;
}

inline void append(Bytes& out, std::string_view s) { std::copy(s.begin(), s.end(), std::back_inserter(out)); }
inline void append(Bytes& out, const Bytes& b) { std::copy(b.begin(), b.end(), std::back_inserter(out)); }

inline Bytes jpeg_segment(std::uint8_t marker, const Bytes& payload) {
  // The length covers its own two bytes but not the marker: 10 payload bytes store 12. The payload
  // must stay within 65533 bytes to fit the field.
  Bytes s = {0xFF, marker, std::uint8_t((payload.size() + 2) >> 8), std::uint8_t(payload.size() + 2)};
  append(s, payload);
  return s;
}
inline Bytes exif_app1(const Bytes& tiff) {
  Bytes p;
  // The explicit length keeps both zero bytes; a view made from the bare literal would stop before
  // them.
  append(p, std::string_view("Exif\0\0", 6));
  append(p, tiff);
  return jpeg_segment(0xE1, p);
}
// A tail standing in for the scan: SOS, some entropy-coded bytes, EOI.
inline Bytes jpeg_scan() { return {0xFF, 0xDA, 0x00, 0x04, 0x01, 0x02, 0x11, 0x22, 0x33, 0xFF, 0xD9}; }

using velmora::test::png_chunk;
// Supplies the signature and a 2 x 3 IHDR but no IEND, so a caller that needs one passes it as the
// last chunk.
Bytes png_file(const std::vector<Bytes>& chunks_after_ihdr);
Bytes webp_chunk(std::string_view fourcc, const Bytes& data);
Bytes webp_file(const std::vector<Bytes>& chunks);
// A lossy key-frame header of the given size (not decodable, enough for the headers).
Bytes vp8_frame(std::uint16_t width, std::uint16_t height);

}  // namespace velmora::metadata::testing
