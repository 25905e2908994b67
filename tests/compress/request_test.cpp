/*
 * Reads compression requests from JSON in both accepted shapes, an object with named fields and an
 * array with fixed positions, and pins the defaults and the exact error texts.
 */
#include <gtest/gtest.h>

#include "compress/request.h"

namespace velmora::test {
namespace {

using compress::CompressRequest;

TEST(CompressRequest, DefaultsAndArrayForm) {
  // The unknown key "name" is ignored, and the omitted fields take their defaults.
  auto r = json::read<CompressRequest>(Json::parse(R"({"input":"a.jpg","output":"b.jpg","format":"webp","name":1})"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->quality, 82);
  EXPECT_EQ(r->format, compress::CompressFormat::Webp);
  EXPECT_FALSE(r->target_bytes);
  EXPECT_FALSE(r->keep_metadata);
  EXPECT_FALSE(r->overwrite);

  // Six of the seven positions are enough because the last has a default; null in the fifth means
  // no target size.
  auto a = json::read<CompressRequest>(Json::parse(R"(["a.png","b.png","png",5,null,true])"));
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->quality, 5);
  EXPECT_TRUE(a->keep_metadata);
}

TEST(CompressRequest, ReadingErrors) {
  // When several required fields are missing, the first is named: without input and output the
  // error speaks of input. 256 is one above the u8 maximum. Too short and too long arrays are
  // worded differently.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"input":"a","output":"b"})", "missing field `format`"},
      {R"({"format":"png"})", "missing field `input`"},
      {R"({"input":"a","output":"b","format":"bmp"})",
       "unknown variant `bmp`, expected one of `jpeg`, `png`, `webp`, `gif`"},
      {R"({"input":"a","output":"b","format":"png","quality":256})", "invalid value: integer `256`, expected u8"},
      {R"({"input":"a","output":"b","format":"png","targetBytes":-5})", "invalid value: integer `-5`, expected u64"},
      {R"(["a","b"])", "invalid length 2, expected struct CompressRequest with 7 elements"},
      {R"(["a","b","png",82,null,false,false,1])", "invalid length 8, expected fewer elements in array"},
      {R"(7)", "invalid type: integer `7`, expected struct CompressRequest"},
  };
  for (const auto& [text, error] : cases) {
    auto r = json::read<CompressRequest>(Json::parse(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error(), error) << text;
  }
}

}  // namespace
}  // namespace velmora::test
