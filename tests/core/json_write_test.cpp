// The writer kit: one field table read and written, records extended in place, computed keys,
// nulls, enumerations and tagged unions; and the TypeScript the same tables generate.
#include <gtest/gtest.h>

#include "core/json_null.h"
#include "core/json_typescript.h"
#include "core/json_write.h"

namespace velmora::test {

// The order must match EnumNames<Tint>, which turns each value into its text by position.
enum class Tint { Warm, Cool };

struct Spec {
  std::string id;
  std::optional<std::string> label;
  std::uint64_t size_bytes = 0;
  Tint tint = Tint::Warm;
  std::vector<std::string> tags;
};

// Nests a Spec in memory, but its table writes the keys of the Spec at the same level as its own.
struct Installed {
  Spec spec;
  bool installed = false;
  std::optional<std::uint64_t> installed_bytes;
};

struct Circle {
  double radius = 0;
};
struct Box {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
using Shape = std::variant<Circle, Box>;

struct Drawing {
  std::string name;
  Shape shape;
};

// Altitude, tint and box are left out when empty, and sensitive is left out when false, so a
// reader of the output must take a missing sensitive as false.
struct Sighting {
  std::string name;
  std::optional<double> altitude{};
  std::optional<Tint> tint{};
  std::optional<Box> box{};
  bool sensitive = false;
};

}  // namespace velmora::test

namespace velmora::json {
using namespace velmora::test;
template <>
struct EnumNames<Tint> {
  static constexpr std::array<std::string_view, 2> names = {"warm", "cool"};
};
// One table serves both directions. The opt fields may be absent when read but are still written,
// an empty label as null.
template <>
struct Record<Spec> {
  static constexpr std::string_view expecting = "struct Spec";
  static constexpr auto fields = std::tuple{req("id", &Spec::id), opt("label", &Spec::label),
                                            req("sizeBytes", &Spec::size_bytes), opt("tint", &Spec::tint),
                                            opt("tags", &Spec::tags)};
};
// The flat entry comes first, so the Spec keys lead the output. The plus sign turns the lambda
// into a function pointer. The division is on integers and drops the remainder: 2500000 bytes give
// 2 megabytes.
template <>
struct Record<Installed> {
  static constexpr auto fields =
      std::tuple{flat(&Installed::spec), field("installed", &Installed::installed),
                 field("installedBytes", &Installed::installed_bytes),
                 computed("megabytes", +[](const Installed& s) { return s.spec.size_bytes / 1000000; })};
};
template <>
struct Record<Circle> {
  static constexpr std::string_view expecting = "struct Circle";
  static constexpr auto fields = std::tuple{req("radius", &Circle::radius)};
};
template <>
struct Record<Box> {
  static constexpr std::string_view expecting = "struct Box";
  static constexpr auto fields = std::tuple{req("width", &Box::width), req("height", &Box::height)};
};
// The index of the held alternative picks the name, so the names must follow the order of Circle
// and Box in the variant.
template <>
struct Tagged<Shape> {
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view expecting = "internally tagged enum Shape";
  static constexpr std::array<std::string_view, 2> names = {"circle", "box"};
};
template <>
struct Record<Drawing> {
  static constexpr std::string_view expecting = "struct Drawing";
  static constexpr auto fields = std::tuple{req("name", &Drawing::name), req("shape", &Drawing::shape)};
};
// A field entry is written whatever its value, while a present entry drops its whole key when
// there is nothing to say, instead of writing null.
template <>
struct Record<Sighting> {
  static constexpr auto fields =
      std::tuple{field("name", &Sighting::name), present("altitude", &Sighting::altitude),
                 present("tint", &Sighting::tint), present("box", &Sighting::box),
                 present("sensitive", &Sighting::sensitive)};
};
}  // namespace velmora::json

namespace velmora::test {

// The dump is compared as text, which pins the key order as well as the values. Spec has no
// equality operator, so the round trip is checked by writing the read value again and comparing
// the two written forms.
TEST(JsonWrite, OneFieldTableReadsAndWritesTheSameKeysInOrder) {
  const Spec spec{"big", std::nullopt, 106291403, Tint::Cool, {"a", "b"}};
  const OJson written = json::write(spec);
  EXPECT_EQ(written.dump(), R"({"id":"big","label":null,"sizeBytes":106291403,"tint":"cool","tags":["a","b"]})");

  auto read = json::read<Spec>(Json::parse(written.dump()));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(json::write(*read), written);
}

TEST(JsonWrite, FlatRecordsAndComputedKeysExtendInPlace) {
  const Installed status{{"big", "Big", 2500000, Tint::Warm, {}}, true, 2500000};
  EXPECT_EQ(json::write(status).dump(),
            R"({"id":"big","label":"Big","sizeBytes":2500000,"tint":"warm","tags":[],)"
            R"("installed":true,"installedBytes":2500000,"megabytes":2})");
  // An empty list is written as an empty array, not as null.
  EXPECT_EQ(json::write(std::vector<Installed>{}).dump(), "[]");
}

// The tag is no member of Box: the writer adds it from the Tagged table ahead of the fields, and
// the reader uses it to choose the alternative again.
TEST(JsonWrite, TaggedUnionsWriteTheirTagFirstAndReadBack) {
  const Drawing drawing{"frame", Box{3, 4}};
  const OJson written = json::write(drawing);
  EXPECT_EQ(written.dump(), R"({"name":"frame","shape":{"kind":"box","width":3,"height":4}})");
  auto read = json::read<Drawing>(Json::parse(written.dump()));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(json::write(*read), written);
  EXPECT_EQ(json::write(Drawing{"dot", Circle{1.5}}).dump(), R"({"name":"dot","shape":{"kind":"circle","radius":1.5}})");
}

TEST(JsonWrite, PresentKeysAreLeftOutWhenAbsent) {
  struct Case {
    Sighting value;
    const char* written;
  };
  // The "zero" row separates empty from zero: an altitude of 0.0, the first Tint and a Box of
  // zeros all hold values, so they are written. Only sensitive, a plain bool, is dropped for being
  // false.
  const Case cases[] = {
      {{.name = "none"}, R"({"name":"none"})"},
      {{"zero", 0.0, Tint::Warm, Box{0, 0}, false}, R"({"name":"zero","altitude":0.0,"tint":"warm","box":{"width":0,"height":0}})"},
      {{"all", 12.5, Tint::Cool, Box{3, 4}, true},
       R"({"name":"all","altitude":12.5,"tint":"cool","box":{"width":3,"height":4},"sensitive":true})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::write(c.value).dump(), c.written) << c.value.name;
}

// Written records have every key but the present ones; read records may leave out optional ones.
TEST(JsonWrite, TypeScriptFollowsTheFieldTables) {
  using json::Direction;
  struct Case {
    std::string generated;
    const char* expected;
  };
  // Direction decides the question mark. Label is written as a string or null under a key that is
  // there, but may be missing when read. A present optional gets the question mark without null,
  // and a present bool has the type true, since false is not written. Unions inside arrays need
  // parentheses because [] binds tighter than the bar: without them only the last member would be
  // an array.
  const Case cases[] = {
      {json::typescript<Installed, Direction::Write>(),
       "{\n  id: string;\n  label: string | null;\n  sizeBytes: number;\n  tint: \"warm\" | \"cool\";\n"
       "  tags: string[];\n  installed: boolean;\n  installedBytes: number | null;\n  megabytes: number;\n}"},
      {json::typescript<Spec, Direction::Read>(),
       "{\n  id: string;\n  label?: string | null;\n  sizeBytes: number;\n  tint?: \"warm\" | \"cool\";\n"
       "  tags?: string[];\n}"},
      {json::typescript<Sighting, Direction::Write>(),
       "{\n  name: string;\n  altitude?: number;\n  tint?: \"warm\" | \"cool\";\n"
       "  box?: {\n    width: number;\n    height: number;\n  };\n  sensitive?: true;\n}"},
      {json::typescript<std::vector<Drawing>, Direction::Write>(),
       "{\n  name: string;\n  shape: {\n    kind: \"circle\";\n    radius: number;\n  } | {\n    kind: \"box\";\n"
       "    width: number;\n    height: number;\n  };\n}[]"},
      {json::typescript<std::vector<std::optional<Tint>>, Direction::Write>(), "(\"warm\" | \"cool\" | null)[]"},
      {json::typescript<std::map<std::string, std::vector<Tint>>, Direction::Write>(),
       "Record<string, (\"warm\" | \"cool\")[]>"},
      {json::typescript<std::nullptr_t, Direction::Write>() + " " + json::write(nullptr).dump(), "null null"},
  };
  // The whole text is compared, so indentation, line breaks and the order of union members are
  // part of what the generator must keep.
  for (const auto& c : cases) EXPECT_EQ(c.generated, c.expected);
}

}  // namespace velmora::test
