// The strict EXIF reader and the report built from it: GPS decoding, raw tag labels, the
// structural test, the thumbnail, the camera summary and the risk flags.

#include <gtest/gtest.h>

#include "metadata/inspect.h"
#include "metadata/tiff_builder.h"

namespace velmora::metadata {
namespace {

using namespace testing;

// A JPEG whose only metadata is the given EXIF block; the probe sees no image (no SOF).
ExifInspectReport inspect_exif(const TiffLayout& layout) {
  Bytes f = {0xFF, 0xD8};
  append(f, exif_app1(tiff_block(layout)));
  append(f, jpeg_scan());
  return *inspect_bytes("x.jpg", f);
}

// Returns a pointer into the given vector, valid as long as the report that owns it, or null when
// the key is absent.
const ExifFieldItem* item(const std::vector<ExifFieldItem>& items, std::string_view key) {
  for (const auto& i : items)
    if (i.key == key) return &i;
  return nullptr;
}

TEST(ExifReport, GpsCoordinatesReferencesAndAltitude) {
  // Either case of S makes the latitude negative, and without a reference it stays positive: 35 +
  // 30/60 = 35.5. Altitude reference 1 means below sea level and turns 12 into -12.
  struct Case {
    std::string_view lat_ref;
    std::optional<std::uint16_t> alt_ref;
    double latitude, altitude;
  } cases[] = {{"S", 1, -35.5, -12.0}, {"s", 0, -35.5, 12.0}, {"", std::nullopt, 35.5, 12.0}};
  for (const auto& c : cases) {
    TiffLayout layout;
    if (!c.lat_ref.empty()) layout.gps.push_back(ascii(1, c.lat_ref));
    layout.gps.push_back(rationals(2, {{35, 1}, {30, 1}, {0, 1}}));
    layout.gps.push_back(rationals(4, {{0, 1}, {30, 1}, {0, 1}}));
    // Built by hand as tag 5, type 1 (BYTE), count 1 and a single data byte.
    if (c.alt_ref) layout.gps.push_back({5, 1, 1, {std::uint8_t(*c.alt_ref)}});
    layout.gps.push_back(rationals(6, {{12, 1}}));
    const auto r = inspect_exif(layout);
    ASSERT_TRUE(r.gps) << c.lat_ref;
    EXPECT_DOUBLE_EQ(r.gps->latitude, c.latitude);
    EXPECT_DOUBLE_EQ(*r.gps->altitude_meters, c.altitude);
    EXPECT_TRUE(r.has_gps);
  }
}

TEST(ExifReport, ZeroLatitudeFormatsNorthAndNegativeLongitudeWest) {
  TiffLayout layout;
  layout.gps = {rationals(2, {{0, 1}, {0, 1}, {0, 1}}), ascii(3, "W"), rationals(4, {{0, 1}, {30, 1}, {0, 1}})};
  const auto r = inspect_exif(layout);
  ASSERT_TRUE(r.gps);
  // Zero is not negative, so the latitude reads N even though no reference was given. The summary
  // drops the sign in favour of the letter, while the single fields below keep both.
  EXPECT_EQ(r.gps->formatted, "0.00000° N, 0.50000° W");
  EXPECT_EQ(item(r.groups.gps, "gps.latitude")->value, "0.000000° (N)");
  EXPECT_EQ(item(r.groups.gps, "gps.longitude")->value, "-0.500000° (W)");
}

TEST(ExifReport, UndecodableGpsStillCountsAsLocation) {
  // The second block has a latitude of 35/0 degrees, whose zero denominator makes the position
  // undecodable. In both cases the presence of GPS data must still raise the flag.
  for (const auto& gps : {std::vector<Entry>{{0, 1, 4, {2, 3, 0, 0}}},  // only the version
                          std::vector<Entry>{rationals(2, {{35, 0}, {0, 1}, {0, 1}}), rationals(4, {{1, 1}, {0, 1}, {0, 1}})}}) {
    TiffLayout layout;
    layout.gps = gps;
    const auto r = inspect_exif(layout);
    EXPECT_TRUE(r.has_gps);
    EXPECT_FALSE(r.gps);
    EXPECT_TRUE(r.groups.gps.empty());
    ASSERT_FALSE(r.risk_flags.empty());
    EXPECT_EQ(r.risk_flags[0], ExifRiskFlag::Gps);
  }
}

TEST(ExifReport, GpsTimestampForms) {
  struct Case {
    bool date, time;
    std::optional<std::string> expected;
  } cases[] = {{true, true, "2024:03:01 09:05:07 UTC"}, {false, true, "09:05:07 UTC"}, {true, false, "2024:03:01"}};
  for (const auto& c : cases) {
    TiffLayout layout;
    if (c.time) layout.gps.push_back(rationals(7, {{9, 1}, {5, 1}, {7, 1}}));
    if (c.date) layout.gps.push_back(ascii(0x1D, "2024:03:01"));
    const auto r = inspect_exif(layout);
    const auto* stamp = item(r.groups.gps, "gps.timestamp");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->value, *c.expected);
  }
}

TEST(ExifReport, RawTagLabelsStructureThumbnailAndMakerNote) {
  TiffLayout layout;
  // Width, height, orientation and resolution describe how to show the image, so they do not count
  // as removable.
  layout.ifd0 = {long_(0x0100, 64), long_(0x0101, 48), short_(0x0112, 6), rationals(0x011A, {{72, 1}})};
  // As a TIFF file the walk finds no carrier, so only the EXIF fields decide.
  EXPECT_FALSE(inspect_bytes("x.tif", tiff_block(layout))->has_removable_all);
  // Software is not structural, so this single tag turns the answer to true.
  layout.ifd0.push_back(ascii(0x0131, "Painter"));
  EXPECT_TRUE(inspect_bytes("x.tif", tiff_block(layout))->has_removable_all);
  layout.ifd0.push_back(ascii(0x010F, "Exampla"));
  layout.exif = {rationals(0x829A, {{1, 125}}), undefined(0x927C, Bytes(10, 7))};
  layout.gps = {rationals(2, {{1, 1}, {0, 1}, {0, 1}})};
  // These tags announce a thumbnail of 5120 bytes at offset 400. The layout supplies no image
  // data, so the reported size comes from the length tag.
  layout.ifd1 = {long_(0x0201, 400), long_(0x0202, 5120)};
  const auto r = inspect_exif(layout);
  EXPECT_TRUE(r.has_removable_all);
  EXPECT_EQ(r.orientation, 6);
  EXPECT_TRUE(r.has_embedded_thumbnail);
  EXPECT_EQ(r.embedded_thumbnail_bytes, 5120u);
  auto raw = [&](std::string_view id, std::string_view ifd) {
    for (const auto& t : r.raw_tags)
      if (t.tag_id == id && t.ifd == ifd) return &t;
    // The cast gives both returns the same type; a bare nullptr would break the lambda's return
    // type deduction.
    return static_cast<const ExifRawTag*>(nullptr);
  };
  // The labels do not follow the layout's directories: exposure time is in the Exif directory but
  // is labelled IFD0, while the pointer to that directory, stored in IFD0, is labelled Exif.
  EXPECT_TRUE(raw("0x829A", "IFD0"));
  EXPECT_TRUE(raw("0x8769", "Exif"));
  EXPECT_TRUE(raw("0x0002", "GPS"));
  EXPECT_TRUE(raw("0x0202", "IFD1"));
  // Undefined data is shown by its length, since its ten bytes have no readable form.
  EXPECT_EQ(raw("0x927C", "IFD0")->value, "10 bytes (binary)");
  EXPECT_EQ(item(r.groups.camera, "camera.makerNote")->value, "Present");
  EXPECT_EQ(item(r.groups.file_color, "file.embeddedThumbnail")->value, "Present (5120 B)");

  // An offset without a length still counts as a thumbnail, with a size of 0.
  layout.ifd1 = {long_(0x0201, 400)};
  const auto offset_only = inspect_exif(layout);
  EXPECT_TRUE(offset_only.has_embedded_thumbnail);
  EXPECT_EQ(offset_only.embedded_thumbnail_bytes, 0u);
}

TEST(ExifReport, CameraSummary) {
  // A model that already starts with the make, compared without regard to case, is not prefixed
  // again. Each case has a focal length of 50 and an aperture of 28/10, yet they appear just where
  // make and model are both present.
  struct Case {
    std::string_view make, model;
    std::optional<std::string> expected;
  } cases[] = {{"Exampla", "EXAMPLA Z5", "EXAMPLA Z5 · 50 mm f/2.8"},
               {"Exampla", "Z5", "Exampla Z5 · 50 mm f/2.8"},
               {"", "Z5", "Z5"},
               {"", "", std::nullopt}};
  for (const auto& c : cases) {
    TiffLayout layout;
    if (!c.make.empty()) layout.ifd0.push_back(ascii(0x010F, c.make));
    if (!c.model.empty()) layout.ifd0.push_back(ascii(0x0110, c.model));
    layout.exif = {rationals(0x829D, {{28, 10}}), rationals(0x920A, {{50, 1}})};
    EXPECT_EQ(inspect_exif(layout).camera_summary, c.expected) << c.make << "/" << c.model;
  }
}

TEST(ExifReport, StrictReaderRejectsBrokenBlocksWhole) {
  TiffLayout layout;
  layout.ifd0 = {ascii(0x010F, "Exampla"), ascii(0x0110, "Z5")};
  Bytes loop = tiff_block(layout);
  // The header takes 8 bytes, the entry count 2 and the two entries 24, so the next-IFD offset is
  // at 34. Its low byte comes first, and 8 is where IFD0 starts, which would make a reader without
  // a check go round forever.
  loop[8 + 2 + 24] = 8;  // next-IFD offset back onto IFD0
  Bytes past_end = tiff_block(layout);
  past_end[8 + 2 + 8] = 0xF0;  // Make's value offset beyond the block
  Bytes bad_type = tiff_block(layout);
  // The type field is two bytes into an entry, and TIFF defines no type 99.
  bad_type[8 + 2 + 2] = 99;
  for (const Bytes& block : {loop, past_end, bad_type}) {
    Bytes f = {0xFF, 0xD8};
    append(f, exif_app1(block));
    append(f, jpeg_scan());
    const auto r = inspect_bytes("x.jpg", f);
    ASSERT_TRUE(r);
    // Model is intact in each block, yet it is missing too: one bad entry rejects the whole block
    // and no partial result is reported.
    EXPECT_TRUE(r->groups.camera.empty());
    EXPECT_TRUE(r->raw_tags.empty());
    EXPECT_TRUE(r->has_removable_all);  // the container walk still counts the APP1
  }
}

TEST(ExifReport, PlainPngIsClean) {
  // png_file supplies the header chunk itself, which is where the dimensions and bit depth come
  // from.
  const auto r = inspect_bytes("x.png", png_file({png_chunk("IDAT", {1, 2, 3}), png_chunk("IEND", {})}));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->risk_flags.empty());
  EXPECT_FALSE(r->has_removable_all);
  EXPECT_FALSE(r->gps);
  EXPECT_FALSE(r->camera_summary);
  std::vector<std::string> keys;
  for (const auto& i : r->groups.file_color) keys.push_back(i.key);
  // The order is part of the check. Orientation is listed even though the file has no such tag,
  // and no thumbnail or profile row may appear.
  EXPECT_EQ(keys, (std::vector<std::string>{"file.format", "file.dimensions", "file.orientation", "file.bitDepth"}));
}

}  // namespace
}  // namespace velmora::metadata
