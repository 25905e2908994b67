#pragma once
// Bounds-checked reads of the big- and little-endian numbers that the container walks and the
// EXIF reader take from file-supplied offsets. Every offset is 64-bit; a read that would end
// past the data answers nothing instead of touching memory outside it.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/image.h"

namespace velmora::metadata {

using imaging::Bytes;
using imaging::ByteView;

// Whether [offset, offset + length) lies inside a buffer of `size` bytes, without overflow.
inline bool fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

inline std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
inline std::uint64_t be64(const std::uint8_t* p) { return (std::uint64_t{be32(p)} << 32) | be32(p + 4); }
inline std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

inline void put_be32(Bytes& out, std::uint32_t v) {
  out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}
inline void put_le32(Bytes& out, std::uint32_t v) {
  out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
}

// A byte order chosen at run time, as TIFF structures carry it.
struct Endian {
  bool little = true;
  std::uint16_t u16(const std::uint8_t* p) const { return little ? le16(p) : be16(p); }
  std::uint32_t u32(const std::uint8_t* p) const { return little ? le32(p) : be32(p); }
  void put16(std::uint8_t* p, std::uint16_t v) const {
    if (little) { p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8); }
    else { p[0] = std::uint8_t(v >> 8); p[1] = std::uint8_t(v); }
  }
};

// "II" with 42 little-endian or "MM" with 42 big-endian at the start of a block.
inline std::optional<Endian> tiff_header(ByteView b) {
  if (b.size() < 8) return std::nullopt;
  if (b[0] == 'I' && b[1] == 'I' && le16(b.data() + 2) == 42) return Endian{true};
  if (b[0] == 'M' && b[1] == 'M' && be16(b.data() + 2) == 42) return Endian{false};
  return std::nullopt;
}

inline std::string_view as_text(ByteView b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

inline bool starts_with(ByteView b, std::string_view prefix) {
  return b.size() >= prefix.size() && std::memcmp(b.data(), prefix.data(), prefix.size()) == 0;
}

inline bool equals_at(ByteView b, std::size_t at, std::string_view s) {
  return fits(at, s.size(), b.size()) && std::memcmp(b.data() + at, s.data(), s.size()) == 0;
}

// Saturating addition for totals built from file-supplied sizes.
inline std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// The unit size of TIFF field types 1 to 13; 0 for any other code.
inline std::uint32_t tiff_type_size(std::uint16_t type) {
  static constexpr std::uint8_t sizes[14] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  return type < 14 ? sizes[type] : 0;
}

}  // namespace velmora::metadata
