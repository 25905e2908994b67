#pragma once
// Walking the chunks of a WebP (RIFF) file: a four-character code, a 32-bit little-endian payload
// size, the payload, and one pad byte after an odd-sized payload.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "imaging/image.h"

namespace velmora::imaging::riff {

struct Chunk {
  std::string_view fourcc;
  ByteView payload;
};

inline std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// "RIFF", a size, "WEBP", and at least 20 bytes in all.
inline bool is_webp(ByteView file) {
  return file.size() >= 20 && std::memcmp(file.data(), "RIFF", 4) == 0 &&
         std::memcmp(file.data() + 8, "WEBP", 4) == 0;
}

enum class Walk { Finished, Stopped, Overrun };

// Calls visit(chunk) for each chunk from offset 12 until it answers false (stopped), fewer than
// 8 bytes remain (finished), or a payload would end beyond the file (overrun).
template <class Visit>
Walk walk_chunks(ByteView file, Visit&& visit) {
  std::size_t at = 12;
  while (file.size() >= at + 8) {
    const std::uint32_t size = le32(file.data() + at + 4);
    const std::size_t start = at + 8;
    if (size > file.size() - start) return Walk::Overrun;
    Chunk chunk{std::string_view(reinterpret_cast<const char*>(file.data() + at), 4),
                file.subspan(start, size)};
    if (!visit(chunk)) return Walk::Stopped;
    at = start + size + (size & 1);
  }
  return Walk::Finished;
}

}  // namespace velmora::imaging::riff
