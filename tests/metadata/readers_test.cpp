// The text readers: cap, generation parameters, XMP, IPTC, ICC names and the two offset helpers.

#include <gtest/gtest.h>

#include "metadata/inspect.h"
#include <zlib.h>

#include "metadata/tiff_builder.h"

namespace velmora::metadata {
namespace {

using testing::append;

// Checks the functions that turn raw metadata into report text, each on a small input made in
// memory. The XMP and IPTC readers add their findings to an ExifContainerScan, while the others
// return a value, or nothing when the input is malformed. Many inputs sit right at a limit: one
// byte short of a header, one character over the cap, or a record running past the end.
TEST(ReportText, CapKeepsExactLimitAndCutsOnCharacterBoundary) {
  EXPECT_EQ(truncate_report_text(std::string(262'144, 'a')).size(), 262'144u);
  // Byte 262,144 continues the two-byte "é" that starts at 262,143.
  std::string s(262'143, 'a');
  s += "\xC3\xA9";
  const std::string capped = truncate_report_text("  " + s + "\n");
  // Outer blanks are trimmed before measuring, so the total is 262,143 + 2. The cut drops the
  // whole two-byte character instead of splitting it.
  EXPECT_EQ(capped, std::string(262'143, 'a') + "\n\u2026 [truncated, 262145 bytes total]");
}

TEST(ReportText, GenerationParameters) {
  // Some keys are enough by themselves, in either case. For comment keys the text decides: Steps
  // needs a second marker, and JSON has to start the text. A title is not considered.
  struct Case {
    std::string_view key, text;
    bool expected;
  } cases[] = {
      {"Parameters", "anything", true},
      {"sd-metadata", "", true},
      {"comment", "Steps: 20", false},
      {"comment", "Steps: 20, Sampler: Euler", true},
      {"Description", "a cat\nNegative prompt: dogs", true},
      {"usercomment", R"({"3": {"class_type": "KSampler"}})", true},
      {"comment", R"(see {"class_type": "KSampler"})", false},
      {"title", "Negative prompt: x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_ai_parameters(c.key, c.text), c.expected) << c.key << ": " << c.text;
}

TEST(ReportText, XmpPropertiesInAttributeElementAndListForms) {
  ExifContainerScan scan;
  read_xmp_fields(R"(<rdf:Description xmp:CreatorTool=" Painter 3 " exif:GPSAltitude="12/1">
    <dc:creator><rdf:Seq><rdf:li> Ann </rdf:li><rdf:li>Bob</rdf:li></rdf:Seq></dc:creator>
    <dc:rights><rdf:Alt><x:y>nested</x:y></rdf:Alt></dc:rights>
    <xmpMM:History/></rdf:Description>)",
                  scan);
  // The list gives its first entry and the nested rights value gives none. GPSAltitude sets a flag
  // without becoming an item.
  ASSERT_EQ(scan.text_items.size(), 3u);
  EXPECT_EQ(scan.text_items[0].key, "xmp.creatorTool");
  EXPECT_EQ(scan.text_items[0].value, "Painter 3");
  EXPECT_EQ(scan.text_items[1].key, "xmp.creator");
  EXPECT_EQ(scan.text_items[1].value, "Ann");
  EXPECT_EQ(scan.text_items[2].key, "xmp.editHistory");
  EXPECT_TRUE(scan.text_items[2].sensitive);
  EXPECT_TRUE(scan.xmp_mentions_gps);
  EXPECT_TRUE(scan.text_metadata);
}

TEST(ReportText, IptcKeywordsJoinedAndOtherRecordsIgnored) {
  Bytes iptc;
  auto dataset = [&](std::uint8_t record, std::uint8_t number, std::string_view value) {
    // The size is two bytes with the high one fixed at 0, so a value may hold up to 255 bytes.
    iptc.insert(iptc.end(), {0x1C, record, number, 0, std::uint8_t(value.size())});
    append(iptc, value);
  };
  dataset(1, 90, "ignored");
  ExifContainerScan only_record1;
  read_iptc_fields(iptc, only_record1);
  EXPECT_FALSE(only_record1.text_metadata);
  dataset(2, 25, "a");
  dataset(2, 90, "Exampleville");
  dataset(2, 25, "b");
  dataset(2, 25, "c");
  iptc.insert(iptc.end(), {0x1C, 2, 120, 0, 50, 'x'});  // runs past the data: ends the scan
  ExifContainerScan scan;
  read_iptc_fields(iptc, scan);
  // The three keywords form one item, placed after the city although the first of them came
  // earlier.
  ASSERT_EQ(scan.text_items.size(), 2u);
  EXPECT_EQ(scan.text_items[0].key, "iptc.city");
  EXPECT_TRUE(scan.text_items[0].sensitive);
  EXPECT_EQ(scan.text_items[1].value, "a, b, c");
}

Bytes icc_with_mluc(std::u16string_view name) {
  // A 128-byte header and a four-byte tag count make 132, followed by one 12-byte tag entry.
  Bytes p(132 + 12, 0);
  std::copy_n("acsp", 4, p.begin() + 36);
  p[131] = 1;  // one tag
  std::copy_n("desc", 4, p.begin() + 132);
  const std::size_t tag = p.size();
  Bytes t(28, 0);
  std::copy_n("mluc", 4, t.begin());
  t[11] = 1;  // one record
  // The length is in bytes, two for each UTF-16 unit. As the tag size below also has to fit one
  // byte, a name may have at most 113 units.
  t[23] = std::uint8_t(name.size() * 2);
  t[27] = 28;
  for (char16_t c : name) t.insert(t.end(), {std::uint8_t(c >> 8), std::uint8_t(c)});
  // The tag entry holds the signature, then the offset, then the size, all big-endian. Here the
  // offset is 144.
  p[132 + 7] = std::uint8_t(tag);
  p[132 + 6] = std::uint8_t(tag >> 8);
  p[132 + 11] = std::uint8_t(t.size());
  append(p, t);
  return p;
}

TEST(ReportText, IccNameFromMultiLocalisedDescription) {
  EXPECT_EQ(icc_profile_description(icc_with_mluc(u" Display P3\0")), "Display P3");
  // One byte too short to hold the tag count.
  Bytes short_profile(131, 0);
  EXPECT_EQ(icc_profile_description(short_profile), std::nullopt);
}

TEST(ReportText, XmpIdentifierAndItxtOffsets) {
  Bytes exact(kXmpIdentifier.begin(), kXmpIdentifier.end());
  // The identifier with nothing after it is a valid, empty packet, which is different from no
  // packet.
  EXPECT_EQ(xmp_app1_packet(exact)->size(), 0u);
  EXPECT_FALSE(xmp_app1_packet(ByteView(exact).first(28)));
  exact[5] ^= 1;
  EXPECT_FALSE(xmp_app1_packet(exact));

  const Bytes keyword_only = {'k', 0};
  EXPECT_EQ(itxt_text_offset(keyword_only), std::nullopt);
  const Bytes empty_fields = {'k', 0, 0, 0, 0, 0, 't'};
  // Keyword, NUL, compression flag, method and two empty NUL-ended fields take bytes 0 to 5, so
  // the text starts at 6.
  EXPECT_EQ(itxt_text_offset(empty_fields), 6u);
}

TEST(ReportText, CompressedPngTextDecodesThroughTheReader) {
  Bytes data = {'p', 'a', 'r', 'a', 'm', 's', 0, 0};  // zTXt: keyword, NUL, method 0
  Bytes packed(64);
  // Goes in as the buffer's capacity and comes back as the compressed length, which bounds the
  // insert below.
  uLongf size = packed.size();
  compress(packed.data(), &size, reinterpret_cast<const Bytef*>("Steps: 5"), 8);
  data.insert(data.end(), packed.begin(), packed.begin() + size);
  const auto decoded = decode_png_text_chunk("zTXt", data);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->first, "params");
  EXPECT_EQ(decoded->second, "Steps: 5");
  // The last byte belongs to the Adler-32 checksum, so the text itself inflates and just the final
  // check fails.
  data.back() ^= 0xFF;  // bad zlib data
  EXPECT_FALSE(decode_png_text_chunk("zTXt", data));
}

}  // namespace
}  // namespace velmora::metadata
