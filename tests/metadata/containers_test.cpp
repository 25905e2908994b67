// Format detection and the container walks.

#include <gtest/gtest.h>

#include "metadata/clean.h"
#include "metadata/heic_clean.h"
#include "metadata/inspect.h"
#include "metadata/tiff_builder.h"

namespace velmora::metadata {
namespace {

using namespace testing;

// Feeds small hand-built files to format detection and to the JPEG, PNG, WebP, TIFF and HEIF
// container scans. The scans are judged by how many metadata bytes they count, whether they find
// something removable and which tags they extract. Some tests go through inspect_bytes instead, to
// see how the scan results reach the report. heif_with_exif builds the HEIF inputs, and the
// rewrite test at the end uses it too, inspecting the cleaned bytes again.
TEST(Containers, FormatDetection) {
  // The last two inputs differ in the ftyp size alone. With 20 the compatible brand mif1 lies
  // inside the box and the file is HEIC; with 16 the box ends before it, and avif alone is not
  // enough.
  struct Case {
    Bytes bytes;
    std::optional<SourceFormat> expected;
  } cases[] = {
      {{}, std::nullopt},
      {{0xFF, 0xD8}, std::nullopt},
      {{0xFF, 0xD8, 0xFF}, SourceFormat::Jpeg},
      {{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, std::nullopt},
      {{'M', 'M', 0, 0x2B}, SourceFormat::Tiff},
      {{0, 0, 0, 20, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f', 0, 0, 0, 0, 'm', 'i', 'f', '1'}, SourceFormat::Heic},
      {{0, 0, 0, 16, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f', 0, 0, 0, 0, 'm', 'i', 'f', '1'}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_format(c.bytes), c.expected) << c.bytes.size();
  EXPECT_EQ(inspect_bytes("x", Bytes{1, 2}).error(), kUnsupportedFormat);
}

TEST(Containers, JpegSegmentsCountedByKind) {
  Bytes icc_a, icc_b;
  // The explicit length of 12 keeps the closing NUL, which a view made from the bare literal would
  // lose.
  append(icc_a, std::string_view("ICC_PROFILE\0", 12));
  // This is chunk 2 of 2 and is placed ahead of chunk 1, so counting must not depend on the chunks
  // being in order.
  icc_a.insert(icc_a.end(), {2, 2, 'x', 'y'});
  append(icc_b, std::string_view("ICC_PROFILE\0", 12));
  icc_b.insert(icc_b.end(), {1, 2, 'a'});
  Bytes f = {0xFF, 0xD8, 0xFF, 0xFF};  // fill bytes before the first marker
  append(f, jpeg_segment(0xE0, Bytes(14, 0)));
  append(f, exif_app1(minimal_orientation_tiff(6)));
  append(f, jpeg_segment(0xEE, Bytes(12, 0)));
  append(f, jpeg_segment(0xE2, icc_a));
  append(f, jpeg_segment(0xE2, icc_b));
  append(f, jpeg_segment(0xE2, Bytes{'M', 'P', 'F', 0}));  // not a profile: removable, 4 + 4 bytes
  append(f, jpeg_scan());
  const auto scan = scan_jpeg_container(f);
  // The 8 bytes are the MPF segment, so APP0, the orientation-only Exif, APP14 and the profile
  // chunks add nothing.
  EXPECT_EQ(scan.metadata_bytes, 8u);
  EXPECT_TRUE(scan.has_profile);
  // Two profile bytes in one chunk and one in the other; the 12-byte identifier and the two
  // counters are left out.
  EXPECT_EQ(scan.profile_bytes, 3u);
}

TEST(Containers, OrientationOnlyJpegIsAlreadyClean) {
  Bytes f = {0xFF, 0xD8};
  append(f, jpeg_segment(0xE0, Bytes(14, 0)));
  append(f, exif_app1(minimal_orientation_tiff(1)));
  append(f, jpeg_scan());
  const auto r = inspect_bytes("x.jpg", f);
  EXPECT_EQ(r->metadata_bytes, 0u);
  EXPECT_FALSE(r->has_removable_all);
}

TEST(Containers, JpegCommentWithGenerationMarkers) {
  Bytes f = {0xFF, 0xD8};
  const std::string_view text = "a cat, Steps: 20, Sampler: Euler";
  append(f, jpeg_segment(0xFE, Bytes(text.begin(), text.end())));
  append(f, jpeg_scan());
  const auto r = inspect_bytes("x.jpg", f);
  // Steps and Sampler together mark the comment as generation parameters, so it is filed there and
  // not among the ordinary texts.
  ASSERT_EQ(r->groups.ai_params.size(), 1u);
  EXPECT_EQ(r->groups.ai_params[0].key, "ai.parameters");
  EXPECT_TRUE(r->groups.xmp_iptc.empty());
  EXPECT_EQ(r->risk_flags, std::vector<ExifRiskFlag>{ExifRiskFlag::AiParams});
}

TEST(Containers, PngTimeAndTruncatedLastChunk) {
  Bytes f = png_file({png_chunk("tIME", {0x07, 0xE8, 3, 1, 9, 5, 7}), png_chunk("tIME", {1, 2})});
  append(f, Bytes{0, 0, 1, 0, 't', 'E', 'X', 't', 'k'});  // 256 bytes announced, few present
  const auto scan = scan_png_container(f);
  // Each chunk counts its 12 bytes of framing plus its data: 12 + 7 and 12 + 2. The short tIME is
  // counted but gives no tag, and the truncated tEXt adds nothing.
  EXPECT_EQ(scan.metadata_bytes, 19u + 14u);
  ASSERT_EQ(scan.container_tags.size(), 1u);
  EXPECT_EQ(scan.container_tags[0].value, "2024-03-01 09:05:07 UTC");
}

TEST(Containers, WebpExifJudgedWithOrWithoutPrefix) {
  Bytes prefixed;
  append(prefixed, std::string_view("Exif\0\0", 6));
  append(prefixed, minimal_orientation_tiff(3));
  // Orientation alone is not removable, whether the chunk starts with the TIFF header or with the
  // six-byte prefix.
  for (const Bytes& exif : {minimal_orientation_tiff(3), prefixed}) {
    const auto scan = scan_webp_container(webp_file({webp_chunk("VP8 ", vp8_frame(4, 4)), webp_chunk("EXIF", exif)}));
    EXPECT_FALSE(scan.removable);
  }
  TiffLayout layout;
  layout.ifd0 = {ascii(0x010F, "Exampla")};
  EXPECT_TRUE(scan_webp_container(webp_file({webp_chunk("EXIF", tiff_block(layout))})).removable);
}

TEST(Containers, TiffCarrierSizes) {
  // A carrier counts at least the 12 bytes of its directory entry. The longer Make has 39 letters
  // and a NUL, so its 40 bytes count instead; the width tag adds nothing.
  for (auto [make, counted] : {std::pair<std::string, std::uint64_t>{"Exam", 12}, {std::string(39, 'M'), 40}}) {
    TiffLayout layout;
    layout.ifd0 = {long_(0x0100, 1), ascii(0x010F, make)};
    EXPECT_EQ(scan_tiff_container(tiff_block(layout)).metadata_bytes, counted);
  }
}

// ftyp, then meta with iinf (one Exif item, id 1) and iloc whose base-offset size is
// `base_size`, then mdat with the item's data; `copies` iloc entries all point at that data.
Bytes heif_with_exif(unsigned base_size, const Bytes& exif, int copies = 1) {
  // Writes the low n bytes of v, highest first: be(258, 2) gives 1, 2.
  auto be = [](std::uint64_t v, int n) {
    Bytes b;
    for (int i = n; i-- > 0;) b.push_back(std::uint8_t(v >> (8 * i)));
    return b;
  };
  auto box = [&](std::string_view type, const Bytes& content) {
    // A box size includes its own 8-byte header.
    Bytes b = be(content.size() + 8, 4);
    append(b, type);
    append(b, content);
    return b;
  };
  const Bytes ftyp = box("ftyp", Bytes{'h', 'e', 'i', 'c', 0, 0, 0, 0});
  Bytes iinf = {0, 0, 0, 0, 0, 1};
  append(iinf, box("infe", Bytes{2, 0, 0, 0, 0, 1, 0, 0, 'E', 'x', 'i', 'f'}));
  auto meta_for = [&](std::uint64_t data_at) {
    // 0x44 sets four-byte extent offsets and lengths; the high half of the next byte is the
    // base-offset size, so 3 gives 0x30.
    Bytes iloc = {0, 0, 0, 0, 0x44, std::uint8_t(base_size << 4)};
    append(iloc, be(copies, 2));
    for (int i = 0; i < copies; ++i) {
      // Ids run from 1, so a second copy describes item 2 over the same bytes.
      append(iloc, be(i + 1, 2));
      append(iloc, be(0, 2));
      iloc.insert(iloc.end(), base_size, 0);
      append(iloc, be(1, 2));
      append(iloc, be(data_at, 4));
      append(iloc, be(exif.size() + 4, 4));
    }
    Bytes meta = {0, 0, 0, 0};
    append(meta, box("iinf", iinf));
    append(meta, box("iloc", iloc));
    return box("meta", meta);
  };
  // The offset in iloc depends on the size of meta, which holds iloc. Offsets have a fixed width,
  // so a trial build with 0 gives the right size; the 8 skips the mdat header.
  const std::uint64_t data_at = ftyp.size() + meta_for(0).size() + 8;
  // An Exif item opens with a four-byte offset to its TIFF header; zero means that it follows at
  // once.
  Bytes item = {0, 0, 0, 0};
  append(item, exif);
  Bytes f = ftyp;
  append(f, meta_for(data_at));
  append(f, box("mdat", item));
  return f;
}

TEST(Containers, HeifExifItemAndUnusableBaseOffsetSize) {
  TiffLayout layout;
  layout.ifd0 = {ascii(0x010F, "Exampla")};
  const Bytes exif = tiff_block(layout);
  const auto r = inspect_bytes("x.heic", heif_with_exif(0, exif));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->format, SourceFormat::Heic);
  EXPECT_EQ(r->metadata_bytes, exif.size() + 4);
  ASSERT_FALSE(r->groups.camera.empty());
  EXPECT_EQ(r->groups.camera[0].value, "Exampla");
  // A base-offset size may be 0, 4 or 8. With 3 the item cannot be located, so nothing is counted.
  EXPECT_EQ(scan_heif_container(heif_with_exif(3, exif)).metadata_bytes, 0u);
}

}  // namespace
}  // namespace velmora::metadata

namespace velmora::metadata {
namespace {

TEST(HeicRewrite, DropsTheExifItemAndRefusesOverlappingLocations) {
  TiffLayout layout;
  layout.ifd0 = {ascii(0x010F, "Exampla")};
  const Bytes file = heif_with_exif(0, tiff_block(layout));
  const auto cleaned = heic_without_metadata(file, false);
  // The first test is for success, the second for a rewritten file being present inside the
  // result.
  ASSERT_TRUE(cleaned && *cleaned);
  const auto report = inspect_bytes("x.heic", **cleaned);
  EXPECT_EQ(report->metadata_bytes, 0u);
  EXPECT_TRUE(report->groups.camera.empty());
  // Both locations cover the same bytes, so one item's data cannot be dropped without touching the
  // other's.
  EXPECT_EQ(heic_without_metadata(heif_with_exif(0, tiff_block(layout), 2), false).error(),
            "overlapping HEIF item locations");
}

}  // namespace
}  // namespace velmora::metadata
