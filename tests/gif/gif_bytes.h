/*
 * Appends GIF blocks to one public byte vector in the order of the calls, each returning the
 * builder for chaining. Nothing is checked, so malformed files can be built too; a valid one needs
 * its blocks in order and the trailer last.
 */
#pragma once
// Small GIFs built block by block, so each test shows exactly the bytes it is about.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::test {

class GifBytes {
 public:
  explicit GifBytes(std::uint16_t width = 1, std::uint16_t height = 1, int global_bits = -1,
                    const char* signature = "GIF89a") {
    bytes.assign(signature, signature + 6);
    u16(width);
    u16(height);
    bytes.push_back(global_bits < 0 ? 0 : static_cast<std::uint8_t>(0x80 | global_bits));
    bytes.push_back(0);
    bytes.push_back(0);
    // The table is zero-filled: `global_bits` 0 gives 2 entries in 6 bytes, 1 gives 4 in 12.
    if (global_bits >= 0) bytes.resize(bytes.size() + 3 * (std::size_t{2} << global_bits));
  }
  GifBytes& gce(std::uint16_t delay, bool transparent = false, std::uint8_t size = 4) {
    bytes.insert(bytes.end(), {0x21, 0xF9, size});
    std::vector<std::uint8_t> body(size);
    if (size > 0) body[0] = transparent ? 1 : 0;
    // A size other than 4 makes a malformed block; the delay is dropped unless both its bytes fit.
    if (size > 2) body[1] = delay & 0xFF, body[2] = delay >> 8;
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.push_back(0);
    return *this;
  }
  GifBytes& loop(std::uint16_t count, const char* id = "NETSCAPE2.0") {
    bytes.insert(bytes.end(), {0x21, 0xFF, 11});
    bytes.insert(bytes.end(), id, id + 11);
    bytes.insert(bytes.end(), {3, 1});
    u16(count);
    bytes.push_back(0);
    return *this;
  }
  // One 1x1 image of colour index `pixel` (0 or 1); `local_bits` >= 0 adds a local colour table
  // of 2^(bits+1) entries.
  GifBytes& image(int local_bits = -1, int pixel = 1) {
    bytes.push_back(0x2C);
    u16(0), u16(0), u16(1), u16(1);
    bytes.push_back(local_bits < 0 ? 0 : static_cast<std::uint8_t>(0x80 | local_bits));
    if (local_bits >= 0) bytes.resize(bytes.size() + 3 * (std::size_t{2} << local_bits));
    // Three-bit LZW codes, lowest bits first: clear (4), the pixel, end (5).
    bytes.insert(bytes.end(), {2, 2, static_cast<std::uint8_t>(pixel == 0 ? 0x44 : 0x4C), 0x01, 0});
    return *this;
  }
  GifBytes& raw(std::vector<std::uint8_t> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  GifBytes& trailer() { return raw({0x3B}); }

  std::vector<std::uint8_t> bytes;

 private:
  // Low byte first, as GIF requires: 300 becomes 0x2C, 0x01.
  void u16(std::uint16_t v) {
    bytes.push_back(v & 0xFF);
    bytes.push_back(v >> 8);
  }
};

}  // namespace velmora::test
