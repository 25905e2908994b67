#pragma once
// PNG bytes built by a test: one chunk with its checksum, and whole files written by libpng from
// rows the test lays out, with the few settings the tests vary. One writer for all, so that a
// fixture differs from another only in what its test asks for.

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

// Length, type, data and the checksum over type and data.
inline std::vector<std::uint8_t> png_chunk(std::string_view type, const std::vector<std::uint8_t>& data) {
  const auto put32 = [](std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  std::vector<std::uint8_t> chunk(12 + data.size());
  put32(chunk.data(), static_cast<std::uint32_t>(data.size()));
  for (std::size_t i = 0; i < 4 && i < type.size(); ++i) chunk[4 + i] = static_cast<std::uint8_t>(type[i]);
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  put32(chunk.data() + 8 + data.size(),
        static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(4 + data.size()))));
  return chunk;
}

// What a test sets of a file libpng writes; the rest is libpng's default.
struct PngLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int depth = 8;
  int colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  int level = -1;                             // zlib's level; -1 keeps libpng's
  int filters = -1;                           // PNG_FILTER_* flags; -1 keeps libpng's choice
  std::vector<png_color> palette{};           // a PLTE chunk when not empty
  bool rows_have_filler = false;              // RGB rows given four bytes a pixel, the fourth dropped
  const png_color_16* transparent = nullptr;  // a tRNS chunk
  std::string icc_name = "icc";
  std::vector<std::uint8_t> icc{};   // an iCCP chunk when not empty
  std::vector<std::uint8_t> exif{};  // an eXIf chunk when not empty
};

// The file of `layout.height` rows, each `stride` bytes after the one before; empty when libpng
// refuses the layout.
inline std::vector<std::uint8_t> write_png(const PngLayout& layout, const std::uint8_t* rows, std::size_t stride) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* sink = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        sink->insert(sink->end(), data, data + n);
      },
      nullptr);
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_set_IHDR(png, info, layout.width, layout.height, layout.depth, layout.colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout.level >= 0) png_set_compression_level(png, layout.level);
  if (layout.filters >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, layout.filters);
  if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  if (layout.transparent) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16p>(layout.transparent));
  if (!layout.icc.empty())
    png_set_iCCP(png, info, layout.icc_name.c_str(), 0, layout.icc.data(), static_cast<png_uint_32>(layout.icc.size()));
  if (!layout.exif.empty())
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(layout.exif.size()), const_cast<png_bytep>(layout.exif.data()));
  png_write_info(png, info);
  if (layout.rows_have_filler) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (std::uint32_t y = 0; y < layout.height; ++y) png_write_row(png, rows + std::size_t{y} * stride);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace velmora::test
