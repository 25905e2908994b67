// The byte-exact rewrites: JPEG segments, PNG chunks, WebP RIFF, and the GPS removers.

#include <gtest/gtest.h>

#include "metadata/clean.h"
#include "metadata/inspect.h"
#include "metadata/tiff_builder.h"

namespace velmora::metadata {
namespace {

using namespace testing;

// Compares the output of the JPEG, PNG and WebP cleaners byte for byte with files assembled from
// the same building blocks. join() assembles the JPEG inputs and expected results, and
// camera_exif() is the shared block with camera and GPS tags. The options come from all() for full
// cleaning or from kGpsOnly for location removal. The strip functions are checked directly first,
// and their output then serves as the expected content inside a container.
const Bytes kApp0 = jpeg_segment(0xE0, Bytes(14, 1));
// Each constant segment is filled with a different byte, so a swapped or altered one shows up in a
// comparison.
const Bytes kDqt = jpeg_segment(0xDB, Bytes(65, 2));
const Bytes kSof = jpeg_segment(0xC0, Bytes(15, 3));

// The segment a full clean is expected to leave in place of the original Exif.
Bytes minimal_app1(std::uint16_t orientation) { return exif_app1(minimal_orientation_tiff(orientation)); }

Bytes camera_exif() {
  TiffLayout layout;
  // The tests below rely on this order: Make and Model are the first two entries and the GPS
  // pointer is the third, so removing it shifts neither.
  layout.ifd0 = {ascii(0x010F, "Exampla"), ascii(0x0110, "Z5")};
  layout.gps = {ascii(1, "N"), rationals(2, {{35, 1}, {30, 1}, {0, 1}}), rationals(4, {{1, 1}, {2, 1}, {3, 1}})};
  return tiff_block(layout);
}

Bytes join(std::initializer_list<Bytes> parts) {
  // Starts with the SOI marker, so the parts must not bring their own.
  Bytes out = {0xFF, 0xD8};
  for (const auto& p : parts) append(out, p);
  return out;
}

RewriteOptions all(std::uint16_t orientation, bool keep_icc = true) {
  return {ExifCleanMode::All, keep_icc, ExifOrientationPolicy::KeepMinimalTag, orientation};
}
// The orientation of 6 has no effect in this mode: the expected outputs below contain no added
// orientation block.
const RewriteOptions kGpsOnly{ExifCleanMode::GpsOnly, true, ExifOrientationPolicy::KeepMinimalTag, 6};

TEST(JpegRewrite, MinimalOrientationBlockLandsAtItsPlace) {
  const Bytes exif = exif_app1(camera_exif());
  // The minimal block goes behind APP0 when there is one and otherwise directly behind SOI. The
  // last input has no Exif at all and still gains a block, because the orientation comes from the
  // options.
  struct Case {
    Bytes input, expected;
  } cases[] = {
      {join({kApp0, exif, kDqt, kSof, jpeg_scan()}), join({kApp0, minimal_app1(6), kDqt, kSof, jpeg_scan()})},
      {join({exif, kDqt, kSof, jpeg_scan()}), join({minimal_app1(6), kDqt, kSof, jpeg_scan()})},
      {join({exif, jpeg_scan()}), join({minimal_app1(6), jpeg_scan()})},
      // Fill bytes before a kept segment are not reproduced; those before the scan are.
      {join({Bytes{0xFF, 0xFF}, kDqt, Bytes{0xFF}, jpeg_scan(), Bytes{'t', 'a', 'i', 'l'}}),
       join({minimal_app1(6), kDqt, Bytes{0xFF}, jpeg_scan(), Bytes{'t', 'a', 'i', 'l'}})},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_jpeg_container(c.input, all(6))->bytes, c.expected);
  // Orientation 1 is the default, so no block is needed to express it.
  EXPECT_EQ(clean_jpeg_container(cases[0].input, all(1))->bytes, join({kApp0, kDqt, kSof, jpeg_scan()}));
  // Valid orientations are 1 to 8; 42 falls back to 1.
  EXPECT_EQ(minimal_orientation_tiff(42), minimal_orientation_tiff(1));
}

TEST(JpegRewrite, IccChunksFollowKeepIcc) {
  Bytes icc;
  append(icc, std::string_view("ICC_PROFILE\0", 12));
  icc.insert(icc.end(), {1, 1, 9, 9});
  // MPF data shares the APP2 marker with the profile, so the identifier and not the marker must
  // decide. It is dropped whatever keep_icc says.
  const Bytes in = join({jpeg_segment(0xE2, icc), kDqt, jpeg_segment(0xE2, Bytes{'M', 'P', 'F', 0}), jpeg_scan()});
  const auto kept = clean_jpeg_container(in, all(1, true));
  EXPECT_EQ(kept->bytes, join({jpeg_segment(0xE2, icc), kDqt, jpeg_scan()}));
  EXPECT_TRUE(kept->icc_preserved);
  const auto dropped = clean_jpeg_container(in, all(1, false));
  EXPECT_EQ(dropped->bytes, join({kDqt, jpeg_scan()}));
  EXPECT_FALSE(dropped->icc_preserved);
}

TEST(JpegRewrite, GpsOnlyBlanksGpsAndKeepsEverythingElse) {
  const Bytes block = camera_exif();
  const Bytes com = jpeg_segment(0xFE, Bytes{'h', 'i'});
  const Bytes app13 = jpeg_segment(0xED, Bytes(20, 5));
  const Bytes in = join({exif_app1(block), com, app13, kDqt, jpeg_scan()});
  const auto out = clean_jpeg_container(in, kGpsOnly);
  ASSERT_TRUE(out);
  // GPS data is blanked in place, so no offset in the block and no segment length has to change.
  ASSERT_EQ(out->bytes.size(), in.size());
  const Bytes stripped = strip_tiff_gps(block);
  EXPECT_EQ(out->bytes, join({exif_app1(stripped), com, app13, kDqt, jpeg_scan()}));
  // IFD0 lost its GPS pointer; its other entries and the Make value are where they were.
  EXPECT_EQ(stripped[8], 2);
  // Two entries of 12 bytes follow the header and the count, at bytes 10 to 33.
  EXPECT_EQ(Bytes(stripped.begin() + 10, stripped.begin() + 34), Bytes(block.begin() + 10, block.begin() + 34));
  const auto report = inspect_bytes("x.jpg", join({exif_app1(stripped), jpeg_scan()}));
  EXPECT_FALSE(report->has_gps);
  EXPECT_EQ(report->groups.camera.size(), 2u);
  // The GPS IFD and its values read as zeros.
  std::size_t nonzero_after_ifd0 = 0;
  // The header takes 8 bytes and the original IFD0 2 + 36 + 4, so values and the GPS directory
  // come after byte 50.
  for (std::size_t i = 8 + 2 + 36 + 4 + 16; i < stripped.size(); ++i) nonzero_after_ifd0 += stripped[i] != 0;
  EXPECT_EQ(nonzero_after_ifd0, 0u);
}

TEST(JpegRewrite, XmpGpsRemoval) {
  const std::string mixed =
      R"(<x><rdf:Description exif:GPSLongitude="1,2E" dc:x="y"><exif:GPSLatitude>35,30N</exif:GPSLatitude></rdf:Description></x>)";
  const auto cleaned = strip_xmp_gps(Bytes(mixed.begin(), mixed.end()));
  ASSERT_TRUE(cleaned);
  // The attribute goes together with one blank before it, and the element goes with its content
  // and closing tag.
  EXPECT_EQ(*cleaned, R"(<x><rdf:Description dc:x="y"></rdf:Description></x>)");
  const std::string unclosed = "<x><exif:GPSLatitude>35</x>";
  // Without a closing tag the end of the value is unknown, so the call fails instead of guessing.
  EXPECT_FALSE(strip_xmp_gps(Bytes(unclosed.begin(), unclosed.end())));
  Bytes payload(kXmpIdentifier.begin(), kXmpIdentifier.end());
  append(payload, unclosed);
  const auto out = clean_jpeg_container(join({jpeg_segment(0xE1, payload), jpeg_scan()}), kGpsOnly);
  // When the packet cannot be cleaned, the whole segment is dropped, so the location does not stay
  // in the file.
  EXPECT_EQ(out->bytes, join({jpeg_scan()}));
}

TEST(JpegRewrite, BrokenHeadersFailWithTheirTexts) {
  // A segment length counts its own two bytes, so 1 is too small. 0x40 announces 64 bytes where 3
  // remain, and the last input ends halfway through the length field.
  struct Case {
    Bytes input;
    std::string_view error;
  } cases[] = {
      {join({kDqt}), "JPEG missing Start-of-Scan (SOS) marker"},
      {join({Bytes{0xFF, 0xDB, 0x00, 0x01}, jpeg_scan()}), "corrupt JPEG segment length"},
      {join({Bytes{0xFF, 0xDB, 0x00, 0x40, 1}}), "corrupt JPEG segment length"},
      {join({Bytes{0xFF, 0xDB, 0x00}}), "truncated JPEG segment length"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_jpeg_container(c.input, all(1)).error(), c.error);
  Bytes out;
  // With its own two bytes the length would be 65,536, one more than the 16-bit field can hold.
  EXPECT_EQ(write_jpeg_segment(out, 0xE1, Bytes(65534, 0)).error(), "JPEG segment exceeds 64 KB limit");
  // The size is checked before the marker is written, so a failure leaves no half segment in the
  // output.
  EXPECT_TRUE(out.empty());
}

Bytes png_types(const Bytes& png) {
  Bytes types;
  // Starts behind the 8-byte signature. Each chunk has 12 bytes around its data, so the loop stops
  // when fewer are left.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    // PNG lengths are big-endian.
    const std::uint32_t n = (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    append(types, Bytes(png.begin() + at + 4, png.begin() + at + 8));
    at += 12 + n;
  }
  return types;
}

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(PngRewrite, ModeAllDropsTextAndColourChunksAndAddsOrientation) {
  const Bytes in = png_file({png_chunk("gAMA", {0, 0, 1, 2}), png_chunk("iCCP", {'p', 0, 0, 1}), png_chunk("eXIf", camera_exif()),
                             png_chunk("tEXt", {'k', 0, 'v'}), png_chunk("PLTE", {1, 2, 3}), png_chunk("IDAT", {1}),
                             png_chunk("acTL", {0, 0, 0, 1, 0, 0, 0, 0}), png_chunk("IEND", {})});
  const auto out = clean_png_container(in, all(6, false));
  ASSERT_TRUE(out);
  // Without keep_icc the gAMA chunk goes along with iCCP. The new eXIf follows the header
  // directly, and acTL stays because it controls animation.
  EXPECT_EQ(text_of(png_types(out->bytes)), "IHDReXIfPLTEIDATacTLIEND");
  const Bytes expected_exif = png_chunk("eXIf", minimal_orientation_tiff(6));
  // The signature and the header chunk take 8 + 25 = 33 bytes. The new chunk is 38 long: 12 of
  // framing and a 26-byte TIFF block.
  EXPECT_EQ(Bytes(out->bytes.begin() + 33, out->bytes.begin() + 33 + 38), expected_exif);
  EXPECT_FALSE(out->icc_preserved);
  EXPECT_EQ(text_of(png_types(clean_png_container(in, all(1, true))->bytes)), "IHDRgAMAiCCPPLTEIDATacTLIEND");
}

TEST(PngRewrite, GpsOnlyKeepsTextsAndCleansXmp) {
  Bytes xmp;
  // 24 bytes cover the keyword, its NUL, the compression flag and method, the language "en" and an
  // empty translated keyword.
  append(xmp, std::string_view("XML:com.adobe.xmp\0\0\0en\0\0", 24));
  append(xmp, std::string_view(R"(<r exif:GPSLatitude="1" a="b"/>)"));
  // The letters GPS in an ordinary text are not location data, so this chunk must come through
  // unchanged.
  const Bytes gps_text = {'k', 0, 'G', 'P', 'S'};
  const Bytes in = png_file({png_chunk("tEXt", gps_text), png_chunk("iTXt", xmp), png_chunk("eXIf", camera_exif()),
                             png_chunk("IDAT", {1}), png_chunk("IEND", {})});
  const auto out = clean_png_container(in, kGpsOnly);
  ASSERT_TRUE(out);
  Bytes expected_xmp(xmp.begin(), xmp.begin() + 24);
  append(expected_xmp, std::string_view(R"(<r a="b"/>)"));
  // The shorter XMP text needs a new length and CRC, which this comparison covers as well.
  EXPECT_EQ(out->bytes, png_file({png_chunk("tEXt", gps_text), png_chunk("iTXt", expected_xmp),
                                  png_chunk("eXIf", strip_tiff_gps(camera_exif())), png_chunk("IDAT", {1}),
                                  png_chunk("IEND", {})}));
  Bytes truncated = png_file({png_chunk("IDAT", {1})});
  // IEND announces 9 data bytes, but just 4 bytes follow its type.
  append(truncated, Bytes{0, 0, 0, 9, 'I', 'E', 'N', 'D'});
  append(truncated, Bytes(4, 0));
  EXPECT_EQ(clean_png_container(truncated, all(1)).error(), "truncated PNG chunk");
}

// RIFF sizes are little-endian, unlike those in PNG. Four bytes must be available from the given
// position.
std::uint32_t le32_at(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24); }

TEST(WebpRewrite, SimpleFileStaysSimpleOrGainsAnExtendedHeader) {
  const Bytes frame = webp_chunk("VP8 ", vp8_frame(40, 30));
  const Bytes in = webp_file({frame, webp_chunk("EXIF", camera_exif())});
  // With no Exif left to announce, the file needs no VP8X header.
  EXPECT_EQ(clean_webp_container(in, all(1), 40, 30)->bytes, webp_file({frame}));
  // Orientation 6: the report's upright size is 30 × 40; the canvas stays the stored 40 × 30.
  for (auto [w, h] : {std::pair{30u, 40u}, std::pair{0u, 0u}}) {
    const auto out = clean_webp_container(in, all(6), w, h);
    ASSERT_TRUE(out);
    // Flag 0x08 announces the Exif chunk. The canvas is stored as width and height minus one in
    // three bytes each, so 40 × 30 becomes 39 and 29. The result is the same for a passed size of
    // 0 × 0, so the size must come from the frame.
    const Bytes vp8x = {0x08, 0, 0, 0, 39, 0, 0, 29, 0, 0};
    EXPECT_EQ(out->bytes, webp_file({webp_chunk("VP8X", vp8x), frame, webp_chunk("EXIF", minimal_orientation_tiff(6))}));
    // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
    EXPECT_EQ(le32_at(out->bytes, 4), out->bytes.size() - 8);
  }
}

TEST(WebpRewrite, AnimatedWithProfileKeepsItsChunksInOrder) {
  // 0x2E combines profile 0x20, Exif 0x08, XMP 0x04 and animation 0x02. Removing Exif and XMP has
  // to clear their bits, which leaves 0x22.
  const Bytes vp8x = {0x2E, 0, 0, 0, 9, 0, 0, 9, 0, 0};
  const Bytes in = webp_file({webp_chunk("VP8X", vp8x), webp_chunk("ICCP", Bytes(5, 7)), webp_chunk("ANIM", Bytes(6, 0)),
                              webp_chunk("ANMF", Bytes(17, 1)), webp_chunk("ANMF", Bytes(16, 2)),
                              webp_chunk("EXIF", camera_exif()), webp_chunk("XMP ", Bytes{'<', 'x', '/', '>'})});
  const auto out = clean_webp_container(in, all(1), 10, 10);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->icc_preserved);
  // The first ANMF has an odd 17 bytes, so the pad byte that RIFF requires after it is covered
  // too.
  EXPECT_EQ(out->bytes, webp_file({webp_chunk("VP8X", {0x22, 0, 0, 0, 9, 0, 0, 9, 0, 0}), webp_chunk("ICCP", Bytes(5, 7)),
                                   webp_chunk("ANIM", Bytes(6, 0)), webp_chunk("ANMF", Bytes(17, 1)),
                                   webp_chunk("ANMF", Bytes(16, 2))}));
}

TEST(WebpRewrite, GpsOnlyKeepsTheExifPrefix) {
  Bytes prefixed;
  append(prefixed, std::string_view("Exif\0\0", 6));
  append(prefixed, camera_exif());
  const Bytes frame = webp_chunk("VP8 ", vp8_frame(4, 4));
  const auto out = clean_webp_container(webp_file({frame, webp_chunk("EXIF", prefixed)}), kGpsOnly, 4, 4);
  Bytes expected;
  append(expected, std::string_view("Exif\0\0", 6));
  append(expected, strip_tiff_gps(camera_exif()));
  // Exif stays in this mode, so the simple file gains an extended header with the 4 × 4 canvas
  // stored as 3 and 3.
  EXPECT_EQ(out->bytes, webp_file({webp_chunk("VP8X", {0x08, 0, 0, 0, 3, 0, 0, 3, 0, 0}), frame, webp_chunk("EXIF", expected)}));
  Bytes lying = webp_file({frame});
  // Offset 16 is the low byte of the first chunk's size, behind the 12-byte RIFF header and the
  // four-byte type.
  lying[16] = 0xFF;  // the frame's size runs past the file
  EXPECT_EQ(clean_webp_container(lying, all(1), 4, 4).error(), "truncated WebP chunk");
}

}  // namespace
}  // namespace velmora::metadata
