// The PNG image data made on every core: the same filtered rows as libpng's adaptive choice, one
// valid zlib stream however many blocks it was made in, and no bigger than libpng's at level 6
// whichever match search each block takes; the fast effort lossless, and its blocks kept from one
// encode to the next giving the bytes of a fresh encode.

#include "imaging/encode/png_rows.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "imaging/decode.h"
#include "imaging/encode.h"
#include "support/png_file.h"

namespace velmora::imaging {
namespace {

// A photo-like raster: smooth ramps with noise, so that every filter wins somewhere. With a
// `tile`, each row repeats its first `tile` pixels, as a screenshot showing one photo twice does.
RgbaImage photo_like(std::uint32_t w, std::uint32_t h, bool translucent, std::uint32_t tile = 0) {
  RgbaImage img = RgbaImage::uninitialised(w, h);
  std::mt19937 rng(w * 31 + h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = img.pixels.data() + (std::size_t{y} * w + x) * 4;
      if (tile != 0 && x >= tile) {
        std::memcpy(p, p - std::size_t{tile} * 4, 4);
        continue;
      }
      const unsigned noise = rng() % 9;
      p[0] = std::uint8_t(x / 3 + noise), p[1] = std::uint8_t(y / 2 + x / 7), p[2] = std::uint8_t((x ^ y) & 0x3f);
      p[3] = translucent ? std::uint8_t(255 - (x + y) % 7) : 255;
    }
  return img;
}

// libpng's own encoding of the same rows: all filters, level 6.
Bytes libpng_encoded(const std::uint8_t* rows, std::size_t stride, std::uint32_t w, std::uint32_t h, int depth,
                     int colour_type, int filters) {
  velmora::test::PngLayout layout{
      .width = w, .height = h, .depth = depth, .colour_type = colour_type, .level = 6, .filters = filters};
  if (colour_type == PNG_COLOR_TYPE_PALETTE) layout.palette.assign(16, png_color{});
  layout.rows_have_filler = colour_type == PNG_COLOR_TYPE_RGB;
  return velmora::test::write_png(layout, rows, stride);
}

// The inflated image data of a PNG file, or empty when its zlib stream is broken.
Bytes inflated_idat(const Bytes& f, std::size_t expected) {
  Bytes joined;
  for (std::size_t at = 8; at + 12 <= f.size();) {
    const std::uint32_t n = (std::uint32_t(f[at]) << 24) | (f[at + 1] << 16) | (f[at + 2] << 8) | f[at + 3];
    if (std::equal(f.begin() + at + 4, f.begin() + at + 8, "IDAT"))
      joined.insert(joined.end(), f.begin() + at + 8, f.begin() + at + 8 + n);
    at += 12 + n;
  }
  Bytes out(expected + 1);
  uLongf size = out.size();
  if (uncompress(out.data(), &size, joined.data(), joined.size()) != Z_OK || size != expected) return {};
  out.resize(size);
  return out;
}

// The chunk types of a PNG file in order, or empty when a chunk's checksum is wrong or the file
// does not end with IEND (a strict reader refuses such a file).
std::vector<std::string> checked_chunks(const Bytes& f) {
  std::vector<std::string> types;
  std::size_t at = 8;
  while (at + 12 <= f.size()) {
    const std::uint32_t n = (std::uint32_t(f[at]) << 24) | (f[at + 1] << 16) | (f[at + 2] << 8) | f[at + 3];
    if (at + 12 + n > f.size()) return {};
    const uLong crc = crc32(crc32(0, f.data() + at + 4, 4), f.data() + at + 8, n);
    const std::size_t c = at + 8 + n;
    if (((std::uint32_t(f[c]) << 24) | (f[c + 1] << 16) | (f[c + 2] << 8) | f[c + 3]) != crc) return {};
    types.emplace_back(reinterpret_cast<const char*>(f.data() + at + 4), 4);
    at += 12 + n;
  }
  if (at != f.size() || types.empty() || types.back() != "IEND") return {};
  return types;
}

TEST(PngRows, SameFiltersAsLibpngInOneValidStreamAndNoBigger) {
  struct Case {
    std::uint32_t w, h;
    bool translucent;
    std::uint32_t tile = 0;
  };
  // One pixel; one block; many blocks; rows wider than a block; a tall narrow strip; rows that
  // repeat at a distance the short match search misses among the noise.
  for (const Case c : {Case{1, 1, false}, Case{9, 7, true}, Case{3000, 400, false}, Case{120000, 3, true},
                       Case{64, 20000, true}, Case{3000, 400, false, 1000}}) {
    const RgbaImage img = photo_like(c.w, c.h, c.translucent, c.tile);
    const Bytes ours = encode_png_bytes(img).value();
    const int type = c.translucent ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    const Bytes theirs = libpng_encoded(img.pixels.data(), img.stride(), c.w, c.h, 8, type, PNG_ALL_FILTERS);
    const std::size_t filtered = std::size_t{c.h} * (1 + std::size_t{c.w} * (c.translucent ? 4 : 3));
    const Bytes mine = inflated_idat(ours, filtered);
    ASSERT_FALSE(mine.empty()) << c.w << "x" << c.h << ": the stream inflates whole";
    EXPECT_TRUE(mine == inflated_idat(theirs, filtered)) << c.w << "x" << c.h << ": the same filtered rows";
    EXPECT_LE(ours.size(), theirs.size() * 1.01 + 64) << c.w << "x" << c.h;
  }
}

TEST(PngRows, IndexedRowsInOneValidStream) {
  const std::uint32_t w = 1001, h = 3000;
  const std::size_t row_bytes = (w * 4 + 7) / 8;
  Bytes rows(row_bytes * h);
  std::mt19937 rng(7);
  for (auto& b : rows) b = std::uint8_t(rng() % 3 == 0 ? rng() : 0x11);
  Bytes palette(16 * 3, 0);
  const IndexedPng image{w, h, 4, palette, {}, rows, row_bytes};
  const Bytes ours = encode_indexed_png_bytes(image).value();
  const Bytes mine = inflated_idat(ours, h * (row_bytes + 1));
  ASSERT_FALSE(mine.empty());
  for (std::uint32_t y = 0; y < h; ++y) {
    ASSERT_EQ(mine[y * (row_bytes + 1)], 0) << "row " << y << " unfiltered";
    ASSERT_TRUE(std::equal(rows.begin() + y * row_bytes, rows.begin() + (y + 1) * row_bytes,
                           mine.begin() + y * (row_bytes + 1) + 1));
  }
  const Bytes theirs = libpng_encoded(rows.data(), row_bytes, w, h, 4, PNG_COLOR_TYPE_PALETTE, PNG_FILTER_NONE);
  EXPECT_LE(ours.size(), theirs.size() * 1.01 + 64);
}

TEST(PngRows, EveryChunkCarriesItsChecksumAndTheFileEndsWithIend) {
  const Bytes icc(300, 7), exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
  const Bytes plain = encode_png_bytes(photo_like(40, 30, false)).value();
  EXPECT_EQ(checked_chunks(plain), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  const Bytes tagged = encode_png_bytes(photo_like(40, 30, true), icc, exif).value();
  EXPECT_EQ(checked_chunks(tagged), (std::vector<std::string>{"IHDR", "iCCP", "eXIf", "IDAT", "IEND"}));
  Bytes palette(4 * 3, 0), rows(8 * 4, 1);
  const Bytes indexed = encode_indexed_png_bytes(IndexedPng{8, 4, 8, palette, {}, rows, 8}).value();
  EXPECT_EQ(checked_chunks(indexed), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
}

TEST(PngRows, KeptBlocksGiveTheBytesOfAFreshEncode) {
  // 87 rows a block at 1000 RGB pixels a row, each primed with the 11 rows before it: a change on
  // the last row of a block reaches the next one through its up filters, and one on the row above
  // the priming rows reaches it through the window.
  const RgbaImage original = photo_like(1000, 500, false);
  const Bytes smallest = encode_png_bytes(original).value();
  struct Case {
    std::uint32_t first, last;
    bool reported = true;
  };
  for (const PngEffort effort : {PngEffort::Fast, PngEffort::Smallest}) {
    RgbaImage img = original;
    PngBlocks kept;
    ASSERT_TRUE(encode_png_bytes(img, effort, &kept));
    for (const Case c : {Case{0, 1}, Case{75, 76}, Case{86, 87}, Case{87, 88}, Case{160, 175}, Case{499, 500},
                         Case{0, 500}, Case{200, 210, false}}) {
      for (std::uint32_t y = c.first; y < c.last; ++y)
        for (std::size_t i = 0; i < std::size_t{img.width} * 4; i += 4) img.pixels[y * img.stride() + i] ^= 0x5a;
      if (c.reported) kept.rows_changed(c.first, c.last);
      const Bytes again = encode_png_bytes(img, effort, &kept).value();
      const Bytes fresh = encode_png_bytes(img, effort).value();
      if (c.reported) {
        EXPECT_TRUE(again == fresh) << "rows " << c.first << " to " << c.last;
      } else {
        EXPECT_FALSE(again == fresh) << "rows not reported are taken as they were";
        kept.clear();
        EXPECT_TRUE(encode_png_bytes(img, effort, &kept).value() == fresh) << "after clear";
      }
    }
    // A translucent pixel changes the colour type, so no kept block fits, reported or not.
    img.pixels[3] = 254;
    EXPECT_TRUE(encode_png_bytes(img, effort, &kept).value() == encode_png_bytes(img, effort).value());
  }
  EXPECT_TRUE(encode_png_bytes(original).value() == smallest) << "the smallest effort is untouched by the fast one";
}

TEST(PngRows, FastEffortIsLosslessInValidChunks) {
  for (const bool translucent : {false, true}) {
    const RgbaImage img = photo_like(1500, 700, translucent);
    const Bytes fast = encode_png_bytes(img, PngEffort::Fast).value();
    EXPECT_GT(checked_chunks(fast).size(), 3u) << "several IDAT chunks, each with its checksum";
    EXPECT_EQ(decode_image_bytes(fast, false).value().rgba.pixels, img.pixels) << translucent;
    EXPECT_LT(fast.size(), img.pixels.size() / 2) << translucent << ": still compressed";
  }
}

}  // namespace
}  // namespace velmora::imaging
