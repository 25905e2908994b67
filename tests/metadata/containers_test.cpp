// Format detection and the container walks.

#include <gtest/gtest.h>

#include "metadata/clean.h"
#include "metadata/inspect.h"
#include "metadata/tiff_builder.h"

namespace velmora::metadata {
namespace {

using namespace testing;

TEST(Containers, FormatDetection) {
  struct Case {
    Bytes bytes;
    std::optional<SourceFormat> expected;
  } cases[] = {
      {{}, std::nullopt},
      {{0xFF, 0xD8}, std::nullopt},
      {{0xFF, 0xD8, 0xFF}, SourceFormat::jpeg},
      {{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, std::nullopt},
      {{'M', 'M', 0, 0x2B}, SourceFormat::tiff},
      {{0, 0, 0, 20, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f', 0, 0, 0, 0, 'm', 'i', 'f', '1'}, SourceFormat::heic},
      {{0, 0, 0, 16, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f', 0, 0, 0, 0, 'm', 'i', 'f', '1'}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_format(c.bytes), c.expected) << c.bytes.size();
  EXPECT_EQ(inspect_bytes("x", Bytes{1, 2}).error(), kUnsupportedFormat);
}

TEST(Containers, JpegSegmentsCountedByKind) {
  Bytes icc_a, icc_b;
  append(icc_a, std::string_view("ICC_PROFILE\0", 12));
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
  EXPECT_EQ(scan.metadata_bytes, 8u);
  EXPECT_TRUE(scan.has_profile);
  EXPECT_EQ(scan.profile_bytes, 3u);
}

TEST(Containers, OrientationOnlyJpegIsAlreadyClean) {
  Bytes f = {0xFF, 0xD8};
  append(f, jpeg_segment(0xE0, Bytes(14, 0)));
  append(f, exif_app1(minimal_orientation_tiff(1)));
  append(f, jpeg_scan());
  const auto r = inspect_bytes("x.jpg", f);
  EXPECT_EQ(r->metadataBytes, 0u);
  EXPECT_FALSE(r->hasRemovableAll);
}

TEST(Containers, JpegCommentWithGenerationMarkers) {
  Bytes f = {0xFF, 0xD8};
  const std::string_view text = "a cat, Steps: 20, Sampler: Euler";
  append(f, jpeg_segment(0xFE, Bytes(text.begin(), text.end())));
  append(f, jpeg_scan());
  const auto r = inspect_bytes("x.jpg", f);
  ASSERT_EQ(r->groups.aiParams.size(), 1u);
  EXPECT_EQ(r->groups.aiParams[0].key, "ai.parameters");
  EXPECT_TRUE(r->groups.xmpIptc.empty());
  EXPECT_EQ(r->riskFlags, std::vector<ExifRiskFlag>{ExifRiskFlag::aiParams});
}

TEST(Containers, PngTimeAndTruncatedLastChunk) {
  Bytes f = png_file({png_chunk("tIME", {0x07, 0xE8, 3, 1, 9, 5, 7}), png_chunk("tIME", {1, 2})});
  append(f, Bytes{0, 0, 1, 0, 't', 'E', 'X', 't', 'k'});  // 256 bytes announced, few present
  const auto scan = scan_png_container(f);
  EXPECT_EQ(scan.metadata_bytes, 19u + 14u);
  ASSERT_EQ(scan.container_tags.size(), 1u);
  EXPECT_EQ(scan.container_tags[0].value, "2024-03-01 09:05:07 UTC");
}

TEST(Containers, WebpExifJudgedWithOrWithoutPrefix) {
  Bytes prefixed;
  append(prefixed, std::string_view("Exif\0\0", 6));
  append(prefixed, minimal_orientation_tiff(3));
  for (const Bytes& exif : {minimal_orientation_tiff(3), prefixed}) {
    const auto scan = scan_webp_container(webp_file({webp_chunk("VP8 ", vp8_frame(4, 4)), webp_chunk("EXIF", exif)}));
    EXPECT_FALSE(scan.removable);
  }
  TiffSpec spec;
  spec.ifd0 = {ascii(0x010F, "Exampla")};
  EXPECT_TRUE(scan_webp_container(webp_file({webp_chunk("EXIF", tiff_block(spec))})).removable);
}

TEST(Containers, TiffCarrierSizes) {
  for (auto [make, counted] : {std::pair<std::string, std::uint64_t>{"Exam", 12}, {std::string(39, 'M'), 40}}) {
    TiffSpec spec;
    spec.ifd0 = {long_(0x0100, 1), ascii(0x010F, make)};
    EXPECT_EQ(scan_tiff_container(tiff_block(spec)).metadata_bytes, counted);
  }
}

// ftyp, then meta with iinf (one Exif item) and iloc whose base-offset size is `base_size`.
Bytes heif_with_exif(unsigned base_size, Bytes exif) {
  auto box = [](std::string_view type, const Bytes& content) {
    Bytes b = le(0, 4);
    append(b, type);
    append(b, content);
    const std::uint32_t n = std::uint32_t(b.size());
    b[0] = std::uint8_t(n >> 24), b[1] = std::uint8_t(n >> 16), b[2] = std::uint8_t(n >> 8), b[3] = std::uint8_t(n);
    return b;
  };
  Bytes infe = {2, 0, 0, 0, 0, 1, 0, 0, 'E', 'x', 'i', 'f'};
  Bytes iinf = {0, 0, 0, 0, 0, 1};
  append(iinf, box("infe", infe));
  Bytes ftyp;
  append(ftyp, box("ftyp", Bytes{'h', 'e', 'i', 'c', 0, 0, 0, 0}));
  // iloc v0: offset size 4, length size 4, base size; one item, one extent; offset patched below.
  Bytes iloc = {0, 0, 0, 0, 0x44, std::uint8_t(base_size << 4), 0, 1, 0, 1, 0, 0};
  iloc.insert(iloc.end(), base_size, 0);
  iloc.insert(iloc.end(), {0, 1, 0, 0, 0, 0});
  append(iloc, le(0, 0));
  const std::size_t length_at = iloc.size();
  iloc.insert(iloc.end(), {0, 0, 0, 0});
  Bytes meta = {0, 0, 0, 0};
  append(meta, box("iinf", iinf));
  const std::size_t iloc_at = meta.size() + 8;
  append(meta, box("iloc", iloc));
  Bytes f = ftyp;
  const std::size_t meta_at = f.size() + 8;
  append(f, box("meta", meta));
  const std::size_t offset_field = meta_at + iloc_at + 12 + base_size + 2;
  const std::uint32_t off = std::uint32_t(f.size() + 8);
  for (int i = 0; i < 4; ++i) f[offset_field + i] = std::uint8_t(off >> (24 - 8 * i));
  const std::uint32_t len = std::uint32_t(exif.size() + 4);
  for (int i = 0; i < 4; ++i) f[meta_at + iloc_at + length_at + i] = std::uint8_t(len >> (24 - 8 * i));
  Bytes item = {0, 0, 0, 0};
  append(item, exif);
  append(f, box("mdat", item));
  return f;
}

TEST(Containers, HeifExifItemAndUnusableBaseOffsetSize) {
  TiffSpec spec;
  spec.ifd0 = {ascii(0x010F, "Exampla")};
  const Bytes exif = tiff_block(spec);
  const auto r = inspect_bytes("x.heic", heif_with_exif(0, exif));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->format, SourceFormat::heic);
  EXPECT_EQ(r->metadataBytes, exif.size() + 4);
  ASSERT_FALSE(r->groups.camera.empty());
  EXPECT_EQ(r->groups.camera[0].value, "Exampla");
  EXPECT_EQ(scan_heif_container(heif_with_exif(3, exif)).metadata_bytes, 0u);
}

}  // namespace
}  // namespace velmora::metadata
