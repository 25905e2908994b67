// The encoders: limits, metadata placement (checked by walking the written files and with
// exiftool as the independent reader), pixels read back by Pillow, and the JPEG encoder living
// beside the system libjpeg in one process.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <webp/encode.h>

#include "core/json.h"
#include "fixtures.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/exif.h"

namespace velmora::imaging {
namespace {

using test::error_of;

// Red climbs with x and green with y while blue stays at 90, so a swapped axis or channel shows up
// in a pixel comparison. One alpha covers the whole raster.
RgbaImage gradient(std::uint32_t w, std::uint32_t h, std::uint8_t alpha = 255) {
  RgbaImage img = RgbaImage::uninitialised(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = img.pixels.data() + (std::size_t{y} * w + x) * 4;
      // Dividing by w - 1 makes the last column exactly 255: for w = 9, x = 8 gives 8 * 255 / 8.
      // The max with 1 keeps one-pixel sides, as in the 16383x1 raster, from dividing by zero.
      p[0] = std::uint8_t(x * 255 / std::max(1u, w - 1)), p[1] = std::uint8_t(y * 255 / std::max(1u, h - 1)), p[2] = 90;
      p[3] = alpha;
    }
  return img;
}

// The markers of a JPEG up to its first scan: (marker, payload).
std::vector<std::pair<int, Bytes>> jpeg_markers(const Bytes& f) {
  std::vector<std::pair<int, Bytes>> out;
  // The walk starts behind the two SOI bytes, which carry no length field.
  std::size_t at = 2;
  // Four bytes must remain for 0xFF, the marker and its length. SOS (0xDA) ends the walk because
  // the entropy-coded data behind it can't be stepped over by lengths.
  while (at + 4 <= f.size() && f[at] == 0xFF && f[at + 1] != 0xDA) {
    const std::size_t len = (f[at + 2] << 8) | f[at + 3];
    // The stored length counts its own two bytes: a length of 16 means 14 payload bytes from at +
    // 4, and the next marker 18 bytes on.
    out.emplace_back(f[at + 1], Bytes(f.begin() + at + 4, f.begin() + at + 2 + len));
    at += 2 + len;
  }
  return out;
}

// Lists the chunk names in file order. Chunks begin after the 12 bytes of RIFF, size and WEBP,
// each with an eight-byte header of name and little-endian size.
std::vector<std::string> webp_chunks(const Bytes& f) {
  std::vector<std::string> out;
  for (std::size_t at = 12; at + 8 <= f.size();) {
    const std::uint32_t size = f[at + 4] | (f[at + 5] << 8) | (f[at + 6] << 16) | (std::uint32_t(f[at + 7]) << 24);
    out.emplace_back(reinterpret_cast<const char*>(&f[at]), 4);
    // RIFF pads an odd payload to an even length without counting the pad byte in the size: a
    // 51-byte chunk advances 8 + 51 + 1 = 60.
    at += 8 + size + (size & 1);
  }
  return out;
}

// Lists the chunk types in file order, from behind the eight-byte signature. Unlike RIFF, PNG puts
// a big-endian length before the type.
std::vector<std::string> png_chunks(const Bytes& f) {
  std::vector<std::string> out;
  for (std::size_t at = 8; at + 12 <= f.size();) {
    const std::uint32_t n = (std::uint32_t(f[at]) << 24) | (f[at + 1] << 16) | (f[at + 2] << 8) | f[at + 3];
    out.emplace_back(reinterpret_cast<const char*>(&f[at + 4]), 4);
    // The 12 bytes are length, type and CRC, which the stored length leaves out. PNG has no
    // padding, so an empty IEND advances by exactly 12.
    at += 12 + n;
  }
  return out;
}

Json exiftool(const std::filesystem::path& file) {
  // -G1 puts the group in front of each key, hence lookups such as IFD0:Artist.
  const std::string out = test::run_tool({"exiftool", "-j", "-G1", "-Orientation#", "-Artist", "-ProfileDescription", file.string()});
  // run_tool answers an empty string when the tool fails, and that is no JSON to parse.
  if (out.empty()) return Json();
  // exiftool prints an array with one object per file, and one file is passed.
  return Json::parse(out)[0];
}

TEST(Encode, SizeLimitsPerFormat) {
  struct Case {
    OutputFormat format;
    std::uint32_t w, h;
    const char* error;  // null: accepted
  };
  const Case cases[] = {
      {OutputFormat::Jpeg, 65500, 1, nullptr},
      {OutputFormat::Jpeg, 65501, 1, "JPEG dimensions 65501x1 exceed the 65500px limit"},
      {OutputFormat::Webp, 16383, 1, nullptr},
      {OutputFormat::Webp, 16384, 1, "WebP dimensions 16384x1 exceed the 16383px limit"},
      {OutputFormat::Png, 100000, 1, nullptr},
      {OutputFormat::Png, 0, 10, "invalid image dimensions (0x10)"},
  };
  for (const auto& c : cases) {
    auto checked = validate_format_dimensions(c.format, c.w, c.h);
    // error_of turns success into "<succeeded>", so a null error in the table demands acceptance.
    EXPECT_EQ(error_of(checked), c.error ? c.error : "<succeeded>") << c.w;
  }
  // The encoders apply the same limits, and accept the largest sizes.
  EXPECT_TRUE(encode_jpeg_bytes(RgbImage{65500, 1, PixelBytes(65500 * 3, 128)}, 80));
  EXPECT_EQ(error_of(encode_jpeg_bytes(RgbImage{65501, 1, PixelBytes(65501 * 3, 128)}, 80)),
            "JPEG dimensions 65501x1 exceed the 65500px limit");
  EXPECT_TRUE(encode_webp_bytes(gradient(16383, 1), 80));
  EXPECT_EQ(error_of(encode_webp_bytes(gradient(16384, 1), 80)), "WebP dimensions 16384x1 exceed the 16383px limit");
  const RgbaImage empty{0, 10, {}};
  EXPECT_EQ(error_of(encode_png_bytes(empty)), "invalid image dimensions (0x10)");
  EXPECT_EQ(error_of(encode_webp_bytes(empty, 80)), "invalid image dimensions (0x10)");
  EXPECT_EQ(error_of(encode_jpeg_bytes(RgbImage{0, 10, {}}, 80)), "invalid image dimensions (0x10)");
}

TEST(Encode, JpegCarriesExifThenIccChunksAndReadsBackInPillowAndExiftool) {
  const RgbaImage src = gradient(40, 30);
  const Bytes icc = test::p3_profile();
  const Bytes jpeg = encode_jpeg_bytes(flatten_alpha_onto_white(src), 90, icc, test::exif_block(1)).value();
  const auto markers = jpeg_markers(jpeg);
  ASSERT_GE(markers.size(), 3u);
  EXPECT_EQ(markers[0].first, 0xE0) << "JFIF first";
  EXPECT_EQ(markers[1].first, 0xE1) << "EXIF before the ICC chunks";
  EXPECT_EQ(markers[2].first, 0xE2);
  // An ICC payload opens with a 12-byte ICC_PROFILE identifier, then the chunk's number and the
  // chunk count: 1 of 1 here.
  EXPECT_EQ(Bytes(markers[2].second.begin() + 12, markers[2].second.begin() + 14), (Bytes{1, 1}));
  // 0xC2 is SOF2, the progressive frame header; a baseline file has 0xC0 instead.
  EXPECT_TRUE(std::any_of(markers.begin(), markers.end(), [](auto& m) { return m.first == 0xC2; })) << "progressive";

  const auto file = test::fixture_dir() / "encoded.jpg";
  test::write_bytes(file, jpeg);
  const Json tags = exiftool(file);
  EXPECT_EQ(tags.value("IFD0:Artist", ""), "Velmora test") << "exiftool";
  EXPECT_EQ(tags.value("ICC_Profile:ProfileDescription", ""), "Display P3") << "exiftool reads the whole profile";
  auto back = decode_image_bytes(jpeg, true);
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->icc_profile);
  EXPECT_EQ(*back->icc_profile, icc);
  // JPEG is lossy, so a few levels of error are allowed. The source is opaque, so flattening
  // leaves its colours alone, and a wrong size would fail too, since it counts as 1000.
  EXPECT_LE(test::max_channel_difference(back->rgba, src), 8);
}

TEST(Encode, JpegExifAndIccSizeLimits) {
  const RgbImage px{4, 4, PixelBytes(48, 100)};
  auto count = [](const Bytes& jpeg, int marker) {
    const auto m = jpeg_markers(jpeg);
    return std::count_if(m.begin(), m.end(), [&](auto& x) { return x.first == marker; });
  };
  Bytes exif = test::exif_block(1);
  // Zeros pad the block up to the limit. A segment's 16-bit length allows 65535, less 2 for the
  // length itself and 6 for the Exif prefix: 65527.
  exif.resize(kJpegMaxExifBytes);
  EXPECT_EQ(count(encode_jpeg_bytes(px, 80, std::nullopt, exif).value(), 0xE1), 1);
  exif.push_back(0);
  EXPECT_EQ(count(encode_jpeg_bytes(px, 80, std::nullopt, exif).value(), 0xE1), 0) << "65528 bytes are left out";

  // A chunk holds 65535 - 2 - 14 = 65519 profile bytes, so one byte more needs a second chunk. The
  // chunk count is a single byte: a profile needing 256 chunks can't be numbered and is left out.
  const std::pair<std::size_t, int> profiles[] = {{65519, 1}, {65520, 2}, {255 * 65519 + 1, 0}};
  for (const auto& [size, chunks] : profiles) {
    const Bytes jpeg = encode_jpeg_bytes(px, 80, Bytes(size, 7)).value();
    EXPECT_EQ(count(jpeg, 0xE2), chunks) << size;
    if (chunks == 2) {
      const auto m = jpeg_markers(jpeg);
      // m[0] is the JFIF segment, so the two profile chunks are m[1] and m[2].
      EXPECT_EQ(m[1].second.size(), 14u + 65519);
      EXPECT_EQ(m[2].second.size(), 14u + 1);
      // Byte 12 is the chunk's number, counted from 1, and byte 13 the total: chunk 2 of 2.
      EXPECT_EQ(m[2].second[12], 2);
      EXPECT_EQ(m[2].second[13], 2);
    }
  }
}

TEST(Encode, WebpWithoutMetadataIsLibwebpsOwnOutput) {
  const RgbaImage src = gradient(33, 17);
  std::uint8_t* out = nullptr;
  const std::size_t n = WebPEncodeRGBA(src.pixels.data(), 33, 17, 33 * 4, 75, &out);
  // The buffer belongs to libwebp, so it is copied before WebPFree releases it.
  const Bytes plain(out, out + n);
  WebPFree(out);
  EXPECT_EQ(encode_webp_bytes(src, 75).value(), plain);
}

TEST(Encode, WebpContainerPlacesMetadataChunks) {
  const Bytes exif = test::exif_block(1);
  const Bytes icc = test::p3_profile();
  struct Case {
    std::uint8_t alpha;
    bool with_icc;
    std::uint32_t flags;
    std::vector<std::string> chunks;
  };
  // The VP8X flags add up from 0x08 for EXIF, 0x10 for alpha and 0x20 for ICC: all three make
  // 0x38. Translucent pixels also bring the ALPH chunk.
  const Case cases[] = {
      {255, false, 0x08, {"VP8X", "VP8 ", "EXIF"}},
      {128, true, 0x38, {"VP8X", "ICCP", "ALPH", "VP8 ", "EXIF"}},
  };
  for (const auto& c : cases) {
    const Bytes webp = encode_webp_bytes(gradient(20, 10, c.alpha), 80, c.with_icc ? OptionalBytes(icc) : std::nullopt, exif).value();
    EXPECT_EQ(webp_chunks(webp), c.chunks);
    // The flags are the first payload byte of VP8X: 12 bytes of file header plus 8 of chunk
    // header.
    EXPECT_EQ(webp[20], c.flags);
    EXPECT_EQ(webp[24] | (webp[25] << 8), 19) << "canvas width - 1";
    // The RIFF size leaves out the first eight bytes of the file. Three of its four bytes are
    // enough for an image this small.
    EXPECT_EQ(std::size_t(webp[4] | (webp[5] << 8) | (webp[6] << 16)), webp.size() - 8) << "RIFF size";
    // The block already has orientation 1, so normalising must return it unchanged.
    EXPECT_EQ(extract_exif_normalized(webp), exif);
    const auto file = test::fixture_dir() / "encoded.webp";
    test::write_bytes(file, webp);
    EXPECT_EQ(exiftool(file).value("IFD0:Artist", ""), "Velmora test") << "exiftool";
    auto back = decode_image_bytes(webp, true);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->icc_profile.has_value(), c.with_icc);
  }
}

TEST(Encode, PngChunkOrderColourTypeAndPixelsInPillow) {
  const Bytes exif = test::exif_block(1);
  RgbaImage src = gradient(9, 7);
  const Bytes opaque = encode_png_bytes(src, test::p3_profile(), exif).value();
  EXPECT_EQ(png_chunks(opaque), (std::vector<std::string>{"IHDR", "iCCP", "eXIf", "IDAT", "IEND"}));
  // Byte 25 follows the signature (8), the chunk header (8), width and height (4 each) and the bit
  // depth (1).
  EXPECT_EQ(opaque[25], 2) << "colour type RGB when all opaque";
  // A single pixel just short of opaque must be enough to switch the file to RGBA, colour type 6.
  src.pixels[3] = 254;
  const Bytes translucent = encode_png_bytes(src).value();
  EXPECT_EQ(png_chunks(translucent), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(translucent[25], 6);

  const auto file = test::fixture_dir() / "encoded.png";
  test::write_bytes(file, translucent);
  const std::string dumped = test::run_tool(
      {"/usr/bin/python3", "-c", "import sys; from PIL import Image; sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())",
       file.string()});
  // PNG is lossless, so the comparison is exact, including the one alpha of 254.
  EXPECT_EQ(Bytes(dumped.begin(), dumped.end()), Bytes(src.pixels.begin(), src.pixels.end())) << "Pillow reads it back";
  test::write_bytes(file, opaque);
  EXPECT_EQ(exiftool(file).value("IFD0:Artist", ""), "Velmora test") << "exiftool";
  auto back = decode_image_bytes(opaque, true);
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->icc_profile);
  EXPECT_EQ(*back->icc_profile, test::p3_profile());
}

// Builds one JPEG segment. The big-endian length includes its own two bytes, so a 12-byte payload
// is stored as 14; payloads must stay within 65533 bytes.
Bytes segment(std::uint8_t marker, const Bytes& payload) {
  Bytes s = {0xFF, marker, std::uint8_t((payload.size() + 2) >> 8), std::uint8_t((payload.size() + 2) & 0xFF)};
  std::copy(payload.begin(), payload.end(), std::back_inserter(s));
  return s;
}

TEST(Exif, ExtractionFindsTheRightBlockAndResetsOrientation) {
  const Bytes block = test::exif_block(6);
  Bytes exif_payload = {'E', 'x', 'i', 'f', 0, 0};
  exif_payload.insert(exif_payload.end(), block.begin(), block.end());
  // XMP shares the APP1 marker with EXIF, so extraction has to look at the prefix and pass over
  // this one.
  const Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'x', 0};
  auto jpeg = [](std::vector<Bytes> parts) {
    Bytes f = {0xFF, 0xD8};
    for (auto& p : parts) f.insert(f.end(), p.begin(), p.end());
    return f;
  };
  Bytes upright = block;
  // The offset is the TIFF header (8), the entry count (2), then tag, type and count (2 + 2 + 4).
  // Byte 18 is the low byte of the little-endian value, turning 6 into 1.
  upright[8 + 2 + 8] = 1;  // IFD0's first entry is the orientation
  const Bytes after_sos = jpeg({segment(0xDA, {0, 0}), segment(0xE1, exif_payload)});
  EXPECT_EQ(extract_exif_normalized(jpeg({segment(0xE1, xmp), segment(0xE1, exif_payload)})), upright) << "second APP1";
  EXPECT_EQ(extract_exif_normalized(after_sos), std::nullopt) << "after SOS";

  // Big-endian Orientation 6 becomes 0x00 0x01; an Orientation of type LONG is left alone.
  Bytes be = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes reset = be;
  reset_exif_orientation(reset);
  EXPECT_EQ(reset[18], 0);
  EXPECT_EQ(reset[19], 1);
  Bytes as_long = be;
  // Byte 13 is the low half of the big-endian type field: 3 is SHORT, 4 is LONG.
  as_long[13] = 4;
  Bytes untouched = as_long;
  reset_exif_orientation(untouched);
  EXPECT_EQ(untouched, as_long);

  // A WebP EXIF chunk with and without the "Exif\0\0" prefix gives the same block.
  auto webp = [](const Bytes& payload) {
    // Only the low byte of the chunk size is filled in, so payloads must stay below 256 bytes; the
    // two used here have 51 and 57. The RIFF size stays zero.
    Bytes f = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'E', 'X', 'I', 'F', std::uint8_t(payload.size()), 0, 0, 0};
    std::copy(payload.begin(), payload.end(), std::back_inserter(f));
    if (payload.size() & 1) f.push_back(0);
    return f;
  };
  EXPECT_EQ(extract_exif_normalized(webp(exif_payload)), upright);
  EXPECT_EQ(extract_exif_normalized(webp(block)), upright);
  EXPECT_EQ(extract_exif_normalized(test::read_bytes(test::fixture("orient-1.tif"))), std::nullopt) << "TIFF: none";
}

// mozjpeg is linked statically under renamed symbols; libtiff keeps calling the system libjpeg.
// Both must work in one process, in either order.
TEST(Encode, MozjpegAndTheSystemLibjpegWorkInOneProcess) {
  Dl_info info{};
  // RTLD_DEFAULT searches the way ordinary symbol lookup does, and dladdr then names the library
  // that the address came from. An unrenamed jpeg_std_error found elsewhere would fail the check
  // below.
  void* system_symbol = dlsym(RTLD_DEFAULT, "jpeg_std_error");
  ASSERT_NE(system_symbol, nullptr);
  ASSERT_NE(dladdr(system_symbol, &info), 0);
  EXPECT_NE(std::string(info.dli_fname).find("libjpeg.so"), std::string::npos) << info.dli_fname;

  auto tiff = decode_image_bytes(test::read_bytes(test::fixture("jpeg.tif")), true);
  ASSERT_TRUE(tiff) << tiff.error();
  EXPECT_LE(test::max_channel_difference(tiff->rgba, test::reference("jpeg.tif")), 2) << "JPEG-in-TIFF against Pillow";
  // The order matters: the TIFF is decoded before and after this encode, so each library runs once
  // the other has been used.
  const Bytes jpeg = encode_jpeg_bytes(flatten_alpha_onto_white(tiff->rgba), 85).value();
  auto again = decode_image_bytes(jpeg, true);
  ASSERT_TRUE(again) << again.error();
  EXPECT_LE(test::mean_channel_difference(again->rgba, tiff->rgba), 4.0);
  auto tiff_after = decode_image_bytes(test::read_bytes(test::fixture("jpeg.tif")), true);
  ASSERT_TRUE(tiff_after);
  // Equality is exact because the same decoder reads the same file twice; any difference would
  // mean the encode in between had disturbed it.
  EXPECT_EQ(tiff_after->rgba.pixels, tiff->rgba.pixels);
}

// A raster whose buffer is shorter than its size is refused before the compressor reads past it.
TEST(Encode, ShortRasterIsRefusedBeforeTheCompressorReadsIt) {
  // An 8x8 RGB raster needs 192 bytes, and this one has 10.
  EXPECT_EQ(error_of(encode_jpeg_bytes(RgbImage{8, 8, PixelBytes(10, 0)}, 80)),
            "JPEG encode failed: raster is smaller than its size");
}

}  // namespace
}  // namespace velmora::imaging
