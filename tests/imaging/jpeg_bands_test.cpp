// A large baseline JPEG decodes in row bands side by side, each band's reader skipping to its
// first row: the rows must be exactly libjpeg's straight read, for every chroma sampling the
// bands take, partial MCUs, restart markers and grey. Each band is read here by a reader of its
// own, so every skip is exercised whatever threads the machine lends; the whole decode is
// compared too. Damaged files keep the serial decode's outcome: a truncated one fails as
// truncated, and one with corrupt entropy data gives libjpeg's own rows.

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "imaging/decode.h"
#include "imaging/decode/jpeg_bands.h"

namespace velmora::imaging {
namespace {

struct Case {
  const char* name;
  std::uint32_t width, height;
  int components;
  int h, v;  // the luma's sampling factors; chroma is 1 × 1
  int restart_rows = 0;
};

// Photo-like: gradients, texture, hard edges (which upsampling smears across band edges).
Bytes encode(const Case& c) {
  std::vector<std::uint8_t> px(std::size_t{c.width} * c.height * c.components);
  std::uint32_t seed = 7;
  for (std::uint32_t y = 0; y < c.height; ++y)
    for (std::uint32_t x = 0; x < c.width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const bool edge = ((x / 53) + (y / 37)) % 2 == 0;
      for (int k = 0; k < c.components; ++k)
        px[(std::size_t{y} * c.width + x) * c.components + k] =
            std::uint8_t((x * (2 + k) + y * (3 + 2 * k)) / 5 + (seed >> 29) + (edge ? 90 : 0));
    }
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = c.width;
  cinfo.image_height = c.height;
  cinfo.input_components = c.components;
  cinfo.in_color_space = c.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  cinfo.comp_info[0].h_samp_factor = c.h;
  cinfo.comp_info[0].v_samp_factor = c.v;
  cinfo.restart_in_rows = c.restart_rows;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < c.height) {
    JSAMPROW row = px.data() + std::size_t{cinfo.next_scanline} * c.width * c.components;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

struct Jump {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg's straight read to RGBA, warnings ignored; empty on an error.
RgbaImage straight(ByteView bytes) {
  jpeg_decompress_struct cinfo{};
  Jump err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Jump*>(c->err)->jump, 1); };
  err.pub.emit_message = [](j_common_ptr, int) {};
  RgbaImage out;
  jpeg_create_decompress(&cinfo);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return {};
  }
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  out = RgbaImage::uninitialised(cinfo.output_width, cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.pixels.data() + std::size_t{cinfo.output_scanline} * out.stride();
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_destroy_decompress(&cinfo);
  return out;
}

// Sizes past the bands' threshold (about 2 MP), which the parallel decode needs.
const Case kCases[] = {
    {"4:2:0", 1800, 1200, 3, 2, 2},
    {"4:2:2", 1800, 1200, 3, 2, 1},
    {"4:4:0", 1800, 1200, 3, 1, 2},
    {"4:4:4", 1800, 1200, 3, 1, 1},
    {"grey", 1800, 1200, 1, 1, 1},
    {"4:2:0, partial MCUs", 1999, 1111, 3, 2, 2},
    {"4:2:0, tall and narrow", 701, 3103, 3, 2, 2},
    {"4:2:0, restart markers", 1800, 1200, 3, 2, 2, 1},
};

TEST(JpegBands, EveryBandSkipsToTheRowsOfAStraightRead) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = encode(c);
    const RgbaImage expected = straight(bytes);
    ASSERT_EQ(expected.width, c.width);
    for (std::size_t bands : {2, 4, 9}) {
      SCOPED_TRACE(bands);
      const auto edges = decode::jpeg_band_edges(c.height, bands);
      ASSERT_EQ(edges.front(), 0u);
      ASSERT_EQ(edges.back(), c.height);
      ASSERT_TRUE(std::is_sorted(edges.begin(), edges.end()));
      RgbaImage banded = RgbaImage::uninitialised(c.width, c.height);
      for (std::size_t k = 0; k + 1 < edges.size(); ++k)
        ASSERT_TRUE(decode::decode_jpeg_band(bytes, banded, edges[k], edges[k + 1])) << "band " << k;
      EXPECT_TRUE(banded.pixels == expected.pixels);
    }
    auto decoded = decode_image_bytes(bytes, false);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_TRUE(decoded->rgba.pixels == expected.pixels);
  }
}

TEST(JpegBands, DamagedFilesKeepTheSerialOutcome) {
  const Bytes whole = encode(kCases[0]);

  const Bytes truncated(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 6 / 10));
  EXPECT_EQ(decode_image_bytes(truncated, false).error(), "cannot decode image: unexpected end of file (truncated image)");
  RgbaImage band = RgbaImage::uninitialised(kCases[0].width, kCases[0].height);
  EXPECT_FALSE(decode::decode_jpeg_band(truncated, band, 1104, 1200)) << "a band past the end must not pass";

  // Entropy data overwritten mid-image (no marker among the bytes): libjpeg warns and reads on.
  Bytes corrupt = whole;
  std::fill_n(corrupt.begin() + static_cast<std::ptrdiff_t>(corrupt.size() / 2), 64, std::uint8_t{0x55});
  const RgbaImage expected = straight(corrupt);
  ASSERT_EQ(expected.width, kCases[0].width);
  auto decoded = decode_image_bytes(corrupt, false);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_TRUE(decoded->rgba.pixels == expected.pixels);
}

}  // namespace
}  // namespace velmora::imaging
