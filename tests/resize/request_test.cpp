// Reading resize requests and modes: defaults, the array form, tags anywhere, and the exact texts
// of every kind of reading failure.

#include <gtest/gtest.h>

#include "resize/request.h"

namespace velmora::resize {
namespace {

// The text must be valid JSON, since the parse result is unwrapped unchecked; only errors from
// reading the request come back.
Result<ResizeRequest> read(const std::string& text) { return json::read<ResizeRequest>(json::parse(text).value()); }

TEST(ResizeRequest, DefaultsArrayFormAndTagAnywhere) {
  // The tag follows the field it governs, and the unknown field "name" is ignored.
  auto r = read(R"({"input":"a.png","output":"b.png","format":"png","name":"x","mode":{"percent":50,"kind":"scale"}})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(std::get<Scale>(r->mode.v).percent, 50);
  EXPECT_EQ(r->filter, ResampleFilter::Lanczos3);
  EXPECT_EQ(r->quality, 90);
  EXPECT_FALSE(r->background || r->without_enlargement || r->overwrite);

  // Elements go by position. Six of the nine are enough, because format is the last required one
  // and those after it take their defaults.
  auto a = read(R"(["a.png","b.png",{"kind":"scale","percent":50},false,"nearest","png"])");
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->filter, ResampleFilter::Nearest);

  // A field belonging to another mode, here percent, is ignored, and a missing anchor means
  // centred.
  auto fixed = ResizeMode::deserialize(json::parse(R"({"kind":"fixed","width":800,"height":600,"fit":"cover","percent":1})").value());
  ASSERT_TRUE(fixed) << fixed.error();
  EXPECT_EQ(std::get<Fixed>(fixed->v).anchor, Anchor::Center);

  // An explicit null for an optional size reads the same as leaving it out. Fractions and negative
  // positions are accepted for the rectangle.
  auto manual = ResizeMode::deserialize(json::parse(R"({"kind":"manual","left":10.5,"top":-3,"width":5,"height":6,"outputWidth":null})").value());
  ASSERT_TRUE(manual) << manual.error();
  EXPECT_FALSE(std::get<Manual>(manual->v).output_width);

  // An enum value may also be written as a map with the variant as its single key and null as its
  // content.
  auto enum_map = read(R"({"input":"a","output":"b","format":"png","filter":{"nearest":null},"mode":{"kind":"scale","percent":5}})");
  ASSERT_TRUE(enum_map) << enum_map.error();
  EXPECT_EQ(enum_map->filter, ResampleFilter::Nearest);
}

TEST(ResizeRequest, AutoCropDefaultsAndSizeSpecs) {
  auto only = ResizeMode::deserialize(json::parse(R"({"kind":"autoCrop"})").value());
  ASSERT_TRUE(only) << only.error();
  const auto& p = std::get<AutoCrop>(only->v);
  const auto* size = std::get_if<subject::FixedSize>(&p.size_spec);
  // Stops here if another alternative is held, because the pointer would then be null and is read
  // next.
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1200u);
  // Both margins carry a default at the same time; the margin unit selects which one counts.
  EXPECT_EQ(p.margin_percent, 10);
  EXPECT_EQ(p.margin_px, 40u);
  EXPECT_TRUE(p.protect_faces);
  EXPECT_EQ(p.engine, subject::AutoCropEngine::Auto);
  EXPECT_FALSE(p.custom_rect);

  // The size's tag may be an index counted from 0, so 2 is fitContent, the third variant.
  auto by_index = ResizeMode::deserialize(json::parse(R"({"kind":"autoCrop","sizeSpec":{"kind":2}})").value());
  ASSERT_TRUE(by_index) << by_index.error();
  EXPECT_TRUE(std::holds_alternative<subject::FitContent>(std::get<AutoCrop>(by_index->v).size_spec));
  // The pipeline's buffered copy takes a variant index as the mode's tag too.
  auto content = ResizeMode::from_content(json::parse(R"({"kind":2,"width":8,"height":9,"fit":"inside"})").value());
  ASSERT_TRUE(content) << content.error();
  // Index 2 is fixed, after scale and edge. The direct reader refuses the same index, as the error
  // table shows, so the two entry points must stay distinct.
  EXPECT_EQ(std::get<Fixed>(content->v).height, 9u);
}

TEST(ResizeRequest, ReadingErrors) {
  // Ends in a comma: each row supplies the opening brace, its own fields and the closing brace.
  const std::string base = R"("input":"a","output":"b","format":"png",)";
  // An integer outside the range is an invalid value, as with 256 for a u8 or -1 for a u32, while
  // a floating point number is an invalid type even when it is whole, as with 800.0. Lengths of
  // the array form of a mode are counted without the tag, so ["edge","long"] has length 1 and
  // ["scale",5,6] has length 2. The filter has a default when left out, but an explicit null is an
  // error.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"input":"a","output":"b","mode":{"kind":"scale","percent":5}})", "missing field `format`"},
      {R"({"output":"b","mode":{"kind":"scale","percent":5}})", "missing field `input`"},
      {R"(["a","b",{"kind":"scale","percent":5},false,"lanczos3"])",
       "invalid length 5, expected struct ResizeRequest with 9 elements"},
      {R"(["a","b",{"kind":"scale","percent":5},false,"lanczos3","png",90,null,false,1])",
       "invalid length 10, expected fewer elements in array"},
      {"{" + base + R"("filter":"bicubic","quality":"high","mode":{"kind":"scale","percent":5}})",
       "unknown variant `bicubic`, expected one of `lanczos3`, `catmullRom`, `mitchell`, `nearest`"},
      {"{" + base + R"("filter":null,"mode":{"kind":"scale","percent":5}})", "invalid type: null, expected string or map"},
      {"{" + base + R"("quality":256,"mode":{"kind":"scale","percent":5}})", "invalid value: integer `256`, expected u8"},
      {"{" + base + R"("quality":90.5,"mode":{"kind":"scale","percent":5}})",
       "invalid type: floating point `90.5`, expected u8"},
      {"{" + base + R"("mode":{"percent":5}})", "missing field `kind`"},
      {"{" + base + R"("mode":{"kind":"Scale"}})", "unknown variant `Scale`, expected one of `scale`, `edge`, `fixed`, `manual`, `autoCrop`"},
      {"{" + base + R"("mode":{"kind":2}})", "invalid type: integer `2`, expected variant identifier"},
      {"{" + base + R"("mode":7})", "invalid type: integer `7`, expected internally tagged enum ResizeMode"},
      {"{" + base + R"("mode":{"kind":"fixed","width":800,"height":600}})", "missing field `fit`"},
      {"{" + base + R"("mode":{"kind":"fixed","width":800.0,"height":600,"fit":"cover"}})",
       "invalid type: floating point `800.0`, expected u32"},
      {"{" + base + R"("mode":{"kind":"fixed","width":-1,"height":600,"fit":"cover"}})",
       "invalid value: integer `-1`, expected u32"},
      {"{" + base + R"("mode":{"kind":"manual","left":0,"top":0,"width":1,"height":1,"rotate":-90}})",
       "invalid value: integer `-90`, expected u16"},
      {"{" + base + R"("mode":["edge","long"]})", "invalid length 1, expected struct variant ResizeMode::Edge with 2 elements"},
      {"{" + base + R"("mode":["scale",5,6]})", "invalid length 2, expected 1 element in sequence"},
      {"{" + base + R"("mode":{"kind":"autoCrop","sizeSpec":{"kind":"fixedRatio","ratioW":4}}})", "missing field `ratioH`"},
      {"{" + base + R"("mode":{"kind":"autoCrop","sizeSpec":{"kind":3}}})",
       "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {"{" + base + R"("mode":{"kind":"autoCrop","sizeSpec":null}})",
       "invalid type: null, expected internally tagged enum AutoCropSizeSpec"},
      {"{" + base + R"("mode":{"kind":"autoCrop","marginUnit":"pixels"}})",
       "unknown variant `pixels`, expected `percent` or `px`"},
      {"{" + base + R"("mode":{"kind":"autoCrop","customRect":{"x":0,"y":0,"width":5}}})", "missing field `height`"},
  };
  for (const auto& [text, error] : cases) {
    auto r = read(text);
    ASSERT_FALSE(r) << text;
    // Compares the whole text, so a change of wording, or of the order in which variants are
    // listed, fails the row.
    EXPECT_EQ(r.error(), error) << text;
  }
}

// The serialised text is compared in full, which also fixes the key order and rules out a null
// detail.
TEST(ResizeRequest, WarningsOmitAnAbsentDetail) {
  EXPECT_EQ(to_json(ResizeWarning{ResizeWarningCode::NotEnlarged, std::nullopt}).dump(), R"({"code":"notEnlarged"})");
  EXPECT_EQ(to_json(ResizeWarning{ResizeWarningCode::MultiPage, "3"}).dump(), R"({"code":"multiPage","detail":"3"})");
}

}  // namespace
}  // namespace velmora::resize
