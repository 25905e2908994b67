// The reader kit against a request shaped like the resize request: a record with required and
// defaulted fields, enumerations and a union tagged by "kind".
#include <gtest/gtest.h>

#include "core/json_read.h"

namespace velmora::test {

// The enumerators must stay in the order of the names in EnumNames<Filter>, because a name's
// position there gives the value.
enum class Filter { Lanczos3, CatmullRom, Mitchell, Nearest };
enum class Fit { Cover, Contain };

struct Scale {
  double percent = 0;
};
struct Fixed {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Fit fit = Fit::Cover;
  bool transparentPad = false;
};
using Mode = std::variant<Scale, Fixed>;

// The initializers here are the defaults a caller sees when an optional key is absent, so changing
// one changes how short requests are read.
struct Request {
  std::string input;
  std::string output;
  Mode mode;
  bool withoutEnlargement = false;
  Filter filter = Filter::Lanczos3;
  std::string format;
  std::uint8_t quality = 90;
  std::optional<std::string> background;
  bool overwrite = false;
};

}  // namespace velmora::test

namespace velmora::json {
using namespace velmora::test;
// Names are matched with exact case and are also listed in this order in the unknown variant
// error.
template <>
struct EnumNames<Filter> {
  static constexpr std::array<std::string_view, 4> names = {"lanczos3", "catmullRom", "mitchell", "nearest"};
};
template <>
struct EnumNames<Fit> {
  static constexpr std::array<std::string_view, 2> names = {"cover", "contain"};
};
template <>
struct Record<Scale> {
  static constexpr std::string_view expecting = "struct variant Mode::Scale";
  static constexpr auto fields = std::tuple{req("percent", &Scale::percent)};
};
// The field order also sets the array form: after the tag come width, height, fit and
// transparentPad. Moving a field changes what such arrays mean.
template <>
struct Record<Fixed> {
  static constexpr std::string_view expecting = "struct variant Mode::Fixed";
  static constexpr auto fields = std::tuple{req("width", &Fixed::width), req("height", &Fixed::height),
                                            req("fit", &Fixed::fit), opt("transparentPad", &Fixed::transparentPad)};
};
// Each name stands at the index of its alternative in the variant, so "fixed" at 1 selects Fixed.
// A new alternative needs its name at the same position.
template <>
struct Tagged<Mode> {
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view expecting = "internally tagged enum Mode";
  static constexpr std::array<std::string_view, 2> names = {"scale", "fixed"};
};
// The order of this table decides the array form and which missing field is reported first. With
// only mode given, input, output and format are all absent, and the error names input.
template <>
struct Record<Request> {
  static constexpr std::string_view expecting = "struct Request";
  static constexpr auto fields = std::tuple{
      req("input", &Request::input),        req("output", &Request::output),
      req("mode", &Request::mode),          opt("withoutEnlargement", &Request::withoutEnlargement),
      opt("filter", &Request::filter),      req("format", &Request::format),
      opt("quality", &Request::quality),    opt("background", &Request::background),
      opt("overwrite", &Request::overwrite)};
};
}  // namespace velmora::json

namespace velmora::test {
namespace {

// Parsing is expected to succeed for the texts passed here, so an error returned to a test comes
// from the record reader, not from JSON syntax.
Result<Request> read_text(const std::string& text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed) << text;
  return json::read<Request>(*parsed);
}

// A bare key and value without braces or commas, to be spliced into larger object texts.
const std::string kMode = R"("mode":{"kind":"scale","percent":50})";

TEST(JsonReader, ObjectTakesDefaultsForAbsentOptionalKeys) {
  auto r = read_text(R"({"input":"a.png","output":"b.png","format":"png",)" + kMode + "}");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->input, "a.png");
  EXPECT_EQ(r->filter, Filter::Lanczos3);
  EXPECT_EQ(r->quality, 90);
  EXPECT_FALSE(r->background);
  EXPECT_FALSE(r->withoutEnlargement);
  ASSERT_EQ(r->mode.index(), 0u);
  EXPECT_EQ(std::get<Scale>(r->mode).percent, 50.0);
}

// Six elements reach exactly to format, the last required field. Quality, background and overwrite
// lie past the end and keep their defaults.
TEST(JsonReader, ArrayFormReadsInDeclarationOrder) {
  auto r = read_text(R"(["a.png","b.png",{"kind":"scale","percent":50},false,"nearest","png"])");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->filter, Filter::Nearest);
  EXPECT_EQ(r->format, "png");
  EXPECT_EQ(r->quality, 90);
}

TEST(JsonReader, ErrorTexts) {
  // Ends with a comma and leaves out format, so each row that uses it adds format and the one
  // value under test.
  const std::string base = R"("input":"a","output":"b",)" + kMode + ",";
  struct Case {
    std::string json;
    std::string error;
  };
  // A short array reports the position of the first required field it lacks, not its own length:
  // with three elements, positions 3 and 4 are optional and skipped, so format at position 5 gives
  // "invalid length 5". For a tagged array the tag is not counted, so ["scale",1,2] has length 2
  // against the single field of Scale. Whole floats such as 800.0 are still refused for integer
  // fields.
  const std::vector<Case> cases = {
      {R"({"input":"a","output":"b",)" + kMode + "}", "missing field `format`"},
      {"{" + kMode + "}", "missing field `input`"},
      // keys are read in ascending order: filter sorts before quality
      {"{" + base + R"("format":"png","filter":"bicubic","quality":"high"})",
       "unknown variant `bicubic`, expected one of `lanczos3`, `catmullRom`, `mitchell`, `nearest`"},
      {"{" + base + R"("format":"png","filter":null})", "invalid type: null, expected string or map"},
      {"{" + base + R"("format":"png","quality":256})", "invalid value: integer `256`, expected u8"},
      {"{" + base + R"("format":"png","quality":-1})", "invalid value: integer `-1`, expected u8"},
      {"{" + base + R"("format":"png","quality":90.5})", "invalid type: floating point `90.5`, expected u8"},
      {"{" + base + R"("format":"png","overwrite":null})", "invalid type: null, expected a boolean"},
      {"{" + base + R"("format":5})", "invalid type: integer `5`, expected a string"},
      {R"(["a","b",{"kind":"scale","percent":1}])", "invalid length 5, expected struct Request with 9 elements"},
      {R"(["a","b",{"kind":"scale","percent":1},false,"nearest"])",
       "invalid length 5, expected struct Request with 9 elements"},
      {R"(["a","b",{"kind":"scale","percent":1},false,"nearest","png",90,null,false,1])",
       "invalid length 10, expected fewer elements in array"},
      {R"("text")", "invalid type: string \"text\", expected struct Request"},
      // the tagged mode
      {R"({"input":"a","output":"b","format":"png","mode":{"percent":5}})", "missing field `kind`"},
      {R"({"input":"a","output":"b","format":"png","mode":{"kind":"Scale"}})",
       "unknown variant `Scale`, expected `scale` or `fixed`"},
      {R"({"input":"a","output":"b","format":"png","mode":{"kind":1}})",
       "invalid type: integer `1`, expected variant identifier"},
      {R"({"input":"a","output":"b","format":"png","mode":"scale"})",
       "invalid type: string \"scale\", expected internally tagged enum Mode"},
      {R"({"input":"a","output":"b","format":"png","mode":[]})", "missing field `kind`"},
      {R"({"input":"a","output":"b","format":"png","mode":{"kind":"fixed","width":800,"height":600}})",
       "missing field `fit`"},
      {R"({"input":"a","output":"b","format":"png","mode":{"kind":"fixed","width":800.0,"height":1,"fit":"cover"}})",
       "invalid type: floating point `800.0`, expected u32"},
      {R"({"input":"a","output":"b","format":"png","mode":["fixed",1]})",
       "invalid length 1, expected struct variant Mode::Fixed with 4 elements"},
      {R"({"input":"a","output":"b","format":"png","mode":["scale",1,2]})",
       "invalid length 2, expected 1 element in sequence"},
      {R"({"input":"a","output":"b","format":"png","mode":["fixed",1,2,"cover",false,7]})",
       "invalid length 5, expected 4 elements in sequence"},
  };
  for (const auto& c : cases) {
    auto r = read_text(c.json);
    // Stops the test when a text is accepted, since there would be no error to compare on the next
    // line.
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
}

// The percent comes before the tag, so the reader must find the tag before it reads any field. The
// second kind replaces "fixed", and width, which Scale does not have, is ignored.
TEST(JsonReader, TagMayStandAnywhereAndLastRepeatWins) {
  auto r = read_text(R"({"input":"a","output":"b","format":"png",
      "mode":{"percent":25,"kind":"fixed","kind":"scale","width":3}})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(std::get<Scale>(r->mode).percent, 25.0);
}

// The one key names the enumerator and null stands for its empty content. With two keys the count
// is refused first: the error does not complain that "a" is an unknown name.
TEST(JsonReader, EnumAcceptsOneKeyObjectWithNull) {
  auto f = json::read<Filter>(Json::parse(R"({"nearest":null})"));
  ASSERT_TRUE(f) << f.error();
  EXPECT_EQ(*f, Filter::Nearest);
  EXPECT_EQ(json::read<Filter>(Json::parse(R"({"a":null,"b":null})")).error(),
            "invalid value: map, expected map with a single key");
}

// The same value is read under two sources. Value insists on a tag name, while Content also takes
// an index into the names, so 1 selects Fixed. Index 5 is refused for its range before the absent
// fields of any alternative matter.
TEST(JsonReader, BufferedContentAcceptsVariantIndex) {
  const Json mode = Json::parse(R"({"kind":1,"width":2,"height":3,"fit":"contain"})");
  auto from_request = json::read<Mode>(mode, json::Source::Value);
  EXPECT_EQ(from_request.error(), "invalid type: integer `1`, expected variant identifier");
  auto from_content = json::read<Mode>(mode, json::Source::Content);
  ASSERT_TRUE(from_content) << from_content.error();
  EXPECT_EQ(std::get<Fixed>(*from_content).fit, Fit::Contain);
  EXPECT_EQ(json::read<Mode>(Json::parse(R"({"kind":5})"), json::Source::Content).error(),
            "invalid value: integer `5`, expected variant index 0 <= i < 2");
}

// Repeats are judged within one object at any depth, so c may appear once under a and once under
// b. Plain parse accepts the repeat and keeps the last value, here 2.
TEST(JsonReader, DocumentsRefuseRepeatedKeys) {
  EXPECT_EQ(json::parse_document(R"({"a":1,"b":{"c":1,"c":2}})").error(), "duplicate field `c`");
  EXPECT_TRUE(json::parse_document(R"({"a":{"c":1},"b":{"c":2}})"));
  EXPECT_EQ(json::parse(R"({"c":1,"c":2})")->at("c"), 2);
  EXPECT_FALSE(json::parse("{\"a\":"));
}

// The limit itself is allowed and one level more is refused. The 200,000 level text must come back
// as an ordinary error, where unlimited recursion could exhaust the stack.
TEST(JsonReader, NestingPastTheLimitIsRefused) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(json::parse(nested(json::kMaxDepth)));
  EXPECT_EQ(json::parse(nested(json::kMaxDepth + 1)).error(), "nesting deeper than 512 levels");
  EXPECT_EQ(json::parse_document(nested(200'000)).error(), "nesting deeper than 512 levels");
  // The escaped quote does not end the string, so the two brackets after it are still text. The
  // real nesting is three: array, object, array.
  EXPECT_TRUE(json::parse("[\"[[[[\\\"[[\", {\"a\": [1]}]")) << "brackets inside strings do not count";
}

TEST(JsonReader, OptionalNullAndNumbers) {
  // The outer dereference takes the successful result and the negation tests the optional inside
  // it: null is a valid read that gives an empty optional.
  EXPECT_FALSE(*json::read<std::optional<std::uint32_t>>(Json(nullptr)));
  // This is 2 to the power 32, one more than a u32 can hold, and it must be refused, not wrapped
  // to 0.
  EXPECT_EQ(json::read<std::uint32_t>(Json::parse("4294967296")).error(),
            "invalid value: integer `4294967296`, expected u32");
  // Integers widen to double, though the reverse is refused even for whole numbers.
  EXPECT_EQ(*json::read<double>(Json::parse("7")), 7.0);
  EXPECT_EQ(json::read<std::vector<std::string>>(Json::parse(R"(["a",1])")).error(),
            "invalid type: integer `1`, expected a string");
  EXPECT_EQ(json::read<std::vector<std::string>>(Json::parse("{}")).error(),
            "invalid type: map, expected a sequence");
}

}  // namespace
}  // namespace velmora::test
