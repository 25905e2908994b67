/*
 * Tests the palette PNG encoder at two levels: its small helpers for colour count, dithering, bit
 * depth and row packing, and complete files taken apart again. Images with a known number of
 * colours go through the encoder, and chunks_of splits the result so that the tests can compare
 * chunk order and single header bytes without a PNG decoder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "compress/png_quantize.h"

namespace velmora::test {
namespace {

using compress::encode_png_quantized;

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// A PNG's chunks, read straight from the bytes.
std::vector<Chunk> chunks_of(const imaging::Bytes& png) {
  std::vector<Chunk> out;
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence the 12 bytes
  // around the data. The 13-byte IHDR moves the position from 8 to 33. The CRC is stepped over,
  // not verified.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t len = png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    out.push_back({std::string(reinterpret_cast<const char*>(&png[at + 4]), 4),
                   std::vector<std::uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + len)});
    at += 12 + len;
  }
  return out;
}

std::vector<std::string> types(const std::vector<Chunk>& chunks) {
  std::vector<std::string> t;
  for (const auto& c : chunks) t.push_back(c.type);
  return t;
}

// w × h pixels cycling through `colors` distinct colours; colour 0 has the given alpha.
imaging::RgbaImage image_with_colors(std::uint32_t w, std::uint32_t h, int colors, std::uint8_t alpha = 255) {
  auto image = imaging::RgbaImage::uninitialised(w, h);
  auto& px = image.pixels;
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    const int c = static_cast<int>(i % colors);
    // 37 is odd, so this value differs for each c below 256 and red alone keeps the colours
    // distinct; c = 7 gives 259 % 256 = 3.
    px[i * 4 + 0] = static_cast<std::uint8_t>(c * 37 % 256);
    px[i * 4 + 1] = static_cast<std::uint8_t>(c * 91 % 256);
    px[i * 4 + 2] = static_cast<std::uint8_t>(c * 13 % 256);
    px[i * 4 + 3] = c == 0 ? alpha : 255;
  }
  return image;
}

// Width and height take the first eight bytes of IHDR, so the bit depth is byte 8 and the colour
// type byte 9.
int ihdr_depth(const std::vector<Chunk>& chunks) { return chunks.at(0).data.at(8); }

TEST(PngQuantize, QualitySteersColoursAndDithering) {
  // Between 10 and 90 the count doubles every 20 points: quality 80 gives 16 * 2^(70/20), about
  // 181. Below and above that range it stays at 16 and 256.
  const std::map<int, int> colors = {{0, 16}, {10, 16}, {30, 32}, {50, 64}, {70, 128}, {80, 181},
                                     {82, 194}, {89, 247}, {90, 256}, {100, 256}};
  for (auto [q, n] : colors) EXPECT_EQ(compress::max_colors_for_quality(q), n) << q;
  EXPECT_EQ(compress::dithering_for_quality(10), 0.0f);
  // Quality 55 is halfway from 10 to 100, yet the strength is 0.25, which fits the square of 0.5
  // and not a straight line.
  EXPECT_FLOAT_EQ(compress::dithering_for_quality(55), 0.25f);
  EXPECT_EQ(compress::dithering_for_quality(100), 1.0f);
  for (auto [size, depth] : std::map<int, int>{{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}})
    EXPECT_EQ(compress::bit_depth_for_palette(size), depth) << size;
}

TEST(PngQuantize, PacksRowsOnByteBoundaries) {
  // 3 pixels wide at 1 bit: each row is one byte, padded with zero bits
  const std::vector<std::uint8_t> idx = {1, 0, 1, 0, 1, 1};
  // The first pixel takes the highest bit. Row one is 101 and row two 011, each filled up to its
  // own byte; without the row break the six bits would share one byte.
  EXPECT_EQ(compress::pack_palette_indices(idx, 3, 2, 1), (std::vector<std::uint8_t>{0b10100000, 0b01100000}));
  const std::vector<std::uint8_t> idx4 = {0xF, 0x1, 0x2};
  EXPECT_EQ(compress::pack_palette_indices(idx4, 3, 1, 4), (std::vector<std::uint8_t>{0xF1, 0x20}));
}

TEST(PngQuantize, BitDepthFollowsThePaletteSize) {
  struct Case {
    int colors;
    int expected_depth;
  };
  for (const auto& c : std::vector<Case>{{2, 1}, {4, 2}, {16, 4}, {17, 8}}) {
    // 128 pixels are enough for each colour to occur, even with 17 of them, so the palette size
    // can be compared exactly.
    const auto px = image_with_colors(16, 8, c.colors);
    auto png = encode_png_quantized(px, 100);
    ASSERT_TRUE(png) << png.error();
    EXPECT_EQ(png->palette_size, c.colors);
    const auto chunks = chunks_of(png->bytes);
    EXPECT_EQ(ihdr_depth(chunks), c.expected_depth) << c.colors << " colours";
    EXPECT_EQ(chunks.at(0).data.at(9), 3) << "indexed colour";
    EXPECT_EQ(types(chunks), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"})) << "opaque: no tRNS";
  }
}

TEST(PngQuantize, LowQualityLimitsThePalette) {
  const auto px = image_with_colors(64, 64, 200);
  auto png = encode_png_quantized(px, 10);
  ASSERT_TRUE(png) << png.error();
  // Quality 10 allows 16 colours for the 200 in the image. Only the bounds are checked, so the
  // quantizer may settle on fewer.
  EXPECT_LE(png->palette_size, 16);
  EXPECT_GE(png->palette_size, 1);
}

// A minimal RGB display profile that libpng accepts (header and an empty tag table).
imaging::Bytes tiny_icc() {
  // 128 header bytes plus a 4-byte tag count, which stays zero. The size field is big-endian, so
  // its low byte is p[3].
  imaging::Bytes p(132, 0);
  p[3] = 132;                                // size
  std::memcpy(&p[12], "mntr", 4);
  std::memcpy(&p[16], "RGB ", 4);
  std::memcpy(&p[20], "XYZ ", 4);
  std::memcpy(&p[36], "acsp", 4);
  p[8] = 4;                                  // version 4
  // D50 illuminant
  const std::uint8_t d50[12] = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
  std::memcpy(&p[68], d50, 12);
  return p;
}

TEST(PngQuantize, TransparencyProfileAndExifChunksInOrder) {
  const auto px = image_with_colors(8, 8, 3, 0);  // colour 0 fully transparent
  const auto icc = tiny_icc();
  const imaging::Bytes exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
  auto png = encode_png_quantized(px, 100, icc, exif);
  ASSERT_TRUE(png) << png.error();
  const auto chunks = chunks_of(png->bytes);
  // PNG requires iCCP before PLTE and tRNS between PLTE and IDAT. The fixed indices 1, 3 and 4
  // below rely on this exact list.
  EXPECT_EQ(types(chunks), (std::vector<std::string>{"IHDR", "iCCP", "PLTE", "tRNS", "eXIf", "IDAT", "IEND"}));
  const auto& trns = chunks.at(3).data;
  ASSERT_FALSE(trns.empty());
  // Palette entries beyond the end of tRNS count as opaque, so trailing 255 values would add
  // nothing.
  EXPECT_NE(trns.back(), 255) << "tRNS ends at the last entry that is not opaque";
  EXPECT_EQ(chunks.at(4).data, std::vector<std::uint8_t>(exif.begin(), exif.end()));
  // The iCCP data begins with a zero-terminated name, where the string constructor stops.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunks.at(1).data.data())), "_") << "profile name";

  // Empty profile and EXIF buffers mean that no chunk is written for them, not an empty one.
  auto plain = encode_png_quantized(px, 100, imaging::Bytes{}, imaging::Bytes{});
  EXPECT_EQ(types(chunks_of(plain->bytes)), (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));
}

}  // namespace
}  // namespace velmora::test
