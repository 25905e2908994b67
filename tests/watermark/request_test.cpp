/*
 * Fixes how watermark settings and requests are read from JSON and which message a bad value
 * produces. Reading rejects wrong types, unknown variants and missing fields, and validate_config
 * then checks the values of a config that was read. The tables compare exact texts, so a changed
 * wording or a changed order of checks fails here.
 */
#include <gtest/gtest.h>

#include "watermark/request.h"

namespace velmora::test {
namespace {

using watermark::WatermarkConfig;
using watermark::WatermarkRequest;

Result<WatermarkConfig> config(const std::string& text) { return json::read<WatermarkConfig>(Json::parse(text)); }

// Runs both stages and marks a reading failure with "read: ", so that one table can tell which
// stage refused the text.
std::string validation_of(const std::string& text) {
  auto c = config(text);
  if (!c) return "read: " + c.error();
  auto v = watermark::validate_config(*c);
  return v ? "ok" : v.error();
}

TEST(WatermarkConfig, ValidationTexts) {
  // The limits are inclusive, and the size mode chooses the range: 2000 would pass as pixels but
  // fails as a percentage. An empty object reads as a text mark with empty text. A negative zero
  // margin passes because it does not compare below zero. The case with three bad numbers also has
  // no text, which shows that size is checked before the text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({})", "watermark text cannot be empty"},
      {R"({"text":"   "})", "watermark text cannot be empty"},
      {R"({"text":" a b "})", "ok"},
      {R"({"text":"a","size":4})", "ok"},
      {R"({"text":"a","size":4096})", "ok"},
      {R"({"text":"a","size":3.99})", "watermark size must be between 4 and 4096 px"},
      {R"({"text":"a","size":4096.5})", "watermark size must be between 4 and 4096 px"},
      {R"({"text":"a","size":100,"sizeMode":"percent"})", "ok"},
      {R"({"text":"a","size":0.5,"sizeMode":"percent"})", "watermark size must be between 1 and 100%"},
      {R"({"text":"a","size":2000,"sizeMode":"percent"})", "watermark size must be between 1 and 100%"},
      {R"({"text":"a","opacity":0})", "ok"},
      {R"({"text":"a","opacity":100.01})", "watermark opacity must be between 0 and 100"},
      {R"({"text":"a","opacity":-1})", "watermark opacity must be between 0 and 100"},
      {R"({"text":"a","rotation":-720})", "ok"},
      {R"({"text":"a","margin":-1})", "watermark margin cannot be negative"},
      {R"({"text":"a","margin":-0.0})", "ok"},
      {R"({"text":"a","gapX":10,"gapY":-1})", "watermark spacing cannot be negative"},
      {R"({"kind":"image"})", "please choose a watermark image"},
      {R"({"kind":"image","imagePath":null})", "please choose a watermark image"},
      {R"({"kind":"image","imagePath":"  "})", "please choose a watermark image"},
      {R"({"kind":"image","imagePath":"/x/logo.png","color":"red"})", "ok"},
      {R"({"text":"a","color":"red"})", "invalid watermark color: red"},
      {R"({"text":"a","color":"#fff"})", "ok"},
      {R"({"text":"a","color":"00FF00"})", "ok"},
      // the first failing check decides
      {R"({"size":1,"opacity":500,"margin":-3})", "watermark size must be between 4 and 4096 px"},
      {R"({"kind":"Text"})", "read: unknown variant `Text`, expected `text` or `image`"},
      {R"({"text":"a","anchor":"middle"})",
       "read: unknown variant `middle`, expected one of `topLeft`, `top`, `topRight`, `left`, `center`, `right`, "
       "`bottomLeft`, `bottom`, `bottomRight`"},
      {R"({"text":null})", "read: invalid type: null, expected a string"},
      {R"({"size":"48"})", "read: invalid type: string \"48\", expected f64"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(validation_of(text), expected) << text;
}

TEST(WatermarkConfig, NonFiniteNumbersFailTheirCheck) {
  WatermarkConfig c;
  c.text = "a";
  // JSON has no notation for infinity or NaN, so these values are set on the struct directly.
  const double inf = std::numeric_limits<double>::infinity();
  c.rotation = std::nan("");
  EXPECT_EQ(watermark::validate_config(c).error(), "watermark rotation must be a finite number");
  // Validation returns a single failure, so a bad field is put back before the next one is tried.
  // Otherwise the rotation message would hide the one for margin.
  c.rotation = 0;
  c.margin = inf;
  EXPECT_EQ(watermark::validate_config(c).error(), "watermark margin cannot be negative");
  c.margin = 0;
  c.gap_x = inf;
  EXPECT_EQ(watermark::validate_config(c).error(), "watermark spacing cannot be negative");
}

TEST(WatermarkRequest, ReadingRules) {
  // The watermark is given as an array, which fills the fields by position: kind first, then text.
  // The fields beyond the end of the array take the defaults checked below. The text is kept
  // although the kind is image.
  auto r = json::read<WatermarkRequest>(
      Json::parse(R"({"input":"a.png","output":"b.png","format":"png","watermark":["image","ignored"]})"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->watermark.kind, watermark::WatermarkKind::Image);
  EXPECT_EQ(r->watermark.text, "ignored");
  EXPECT_EQ(r->watermark.size, 48);
  EXPECT_EQ(r->watermark.opacity, 40);
  EXPECT_EQ(r->watermark.margin, 24);
  EXPECT_EQ(r->quality, 90);
  EXPECT_FALSE(r->background);

  // Quality is read as an 8-bit number, so 256 already fails while reading. In array form the
  // request takes at most seven elements. With three, the fourth one, format, is missing, and the
  // message gives the number of elements found.
  const std::vector<std::pair<std::string, std::string>> errors = {
      {R"({"input":"a","output":"b","format":"png"})", "missing field `watermark`"},
      {R"({"output":"b","watermark":{},"format":"png"})", "missing field `input`"},
      {R"({"input":"a","output":"b","watermark":{},"format":"png","quality":256})",
       "invalid value: integer `256`, expected u8"},
      {R"(["a","b",{}])", "invalid length 3, expected struct WatermarkRequest with 7 elements"},
      {R"(["a","b",{},"png",90,null,false,1])", "invalid length 8, expected fewer elements in array"},
      {R"({"input":"a","output":"b","watermark":3,"format":"png"})",
       "invalid type: integer `3`, expected struct WatermarkConfig"},
  };
  for (const auto& [text, expected] : errors) {
    auto e = json::read<WatermarkRequest>(Json::parse(text));
    ASSERT_FALSE(e) << text;
    EXPECT_EQ(e.error(), expected) << text;
  }
}

TEST(WatermarkConfig, BufferedContentAcceptsEnumerationNumbers) {
  const auto j = Json::parse(R"({"kind":1,"imagePath":"p","anchor":8,"position":1,"sizeMode":1,"size":10})");
  // With Source::Content an enumeration may be given by its zero-based number, so anchor 8 is the
  // ninth and last one. The final check reads the same JSON without that argument and must fail.
  auto c = json::read<WatermarkConfig>(j, json::Source::Content);
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->kind, watermark::WatermarkKind::Image);
  EXPECT_EQ(c->anchor, watermark::WatermarkAnchor::BottomRight);
  EXPECT_EQ(c->position, watermark::WatermarkPosition::Tile);
  EXPECT_EQ(c->size_mode, watermark::WatermarkSizeMode::Percent);

  // Nine anchors are numbered 0 to 8, which makes 9 the first number out of range.
  EXPECT_EQ(json::read<WatermarkConfig>(Json::parse(R"({"anchor":9})"), json::Source::Content).error(),
            "invalid value: integer `9`, expected variant index 0 <= i < 9");
  EXPECT_FALSE(json::read<WatermarkConfig>(j)) << "a request from the interface names its variants";
}

}  // namespace
}  // namespace velmora::test
