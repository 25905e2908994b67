/*
 * Checks how a list of font faces becomes one entry per family, first with hand-made faces and
 * then with the fonts of the machine running the test. The hand-made cases flatten an entry into
 * one text line, so order, display name, user flag and preview path are compared together.
 */
#include <gtest/gtest.h>

#include "watermark/fonts.h"
#include "watermark/watermark.h"

namespace velmora::test {
namespace {

using watermark::fonts::FontFace;

FontFace face(std::vector<FontFace::Name> names, std::optional<std::string> file, int weight = 80) {
  return FontFace{std::move(names), std::move(file), weight, 0, 100};
}

TEST(SystemFonts, FamiliesFromFaces) {
  // Nine faces give eight families: the two Zeta Sans faces merge, the name starting with a dot is
  // dropped, and the Gamma face yields one family for each of its two names.
  const std::vector<FontFace> faces = {
      face({{"Zeta Sans", "en"}}, "/usr/share/fonts/truetype/zeta/ZetaSans-Bold.ttf", 200),
      face({{"Zeta Sans", "en"}}, "/usr/share/fonts/truetype/zeta/ZetaSans.ttf"),
      face({{".Hidden UI", "en"}}, "/usr/share/fonts/hidden.ttf"),
      face({{"  alpha Serif ", "en"}}, "/home/u/.local/share/fonts/Alpha.TTF"),
      face({{"Beta", "en"}, {"Бета", "ru"}}, "/usr/local/share/fonts/beta.otf"),
      face({{"Collection", "en"}}, "/home/u/.fonts/coll.ttc"),
      face({{"Sibling", "en"}}, "/home/user2/.fonts/s.ttf"),
      face({{"Unknown File", "en"}}, std::nullopt),
      face({{"Gamma", "en"}, {"Gamma Condensed", "en"}}, "/home/u/.fonts/g.woff2"),
  };
  // The tag "ru-ru" selects the name tagged "ru", so Beta is displayed as Бета while its family
  // key stays "Beta".
  const std::vector<std::string> russian = {"ru-ru", "en"};
  const auto fonts = watermark::fonts::describe_families(faces, std::string("/home/u"), russian);

  std::vector<std::string> lines;
  for (const auto& f : fonts)
    lines.push_back(f.family + " | " + f.display_name + " | " + (f.is_user_font ? "user" : "system") + " | " +
                    f.preview_path.value_or("-"));
  // Sorting ignores case, since byte order would put "alpha Serif" last.
  const std::vector<std::string> expected = {
      "alpha Serif | alpha Serif | user | /home/u/.local/share/fonts/Alpha.TTF",
      "Beta | Бета | user | -",  // outside HOME: no preview
      "Collection | Collection | user | -",  // not a web font
      "Gamma | Gamma | user | /home/u/.fonts/g.woff2",
      "Gamma Condensed | Gamma Condensed | user | /home/u/.fonts/g.woff2",
      "Sibling | Sibling | user | -",  // /home/user2 merely begins like /home/u
      "Unknown File | Unknown File | system | -",
      "Zeta Sans | Zeta Sans | system | -",
  };
  EXPECT_EQ(lines, expected);

  // Without a home folder no preview is offered, yet the user flag must not change.
  const auto without_home = watermark::fonts::describe_families(faces, std::nullopt, russian);
  ASSERT_EQ(without_home.size(), fonts.size());
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    EXPECT_FALSE(without_home[i].preview_path) << without_home[i].family;
    EXPECT_EQ(without_home[i].is_user_font, fonts[i].is_user_font) << without_home[i].family;
  }
}

TEST(SystemFonts, HomeFolder) {
  EXPECT_EQ(watermark::fonts::home_folder("/home/u///"), "/home/u");
  EXPECT_EQ(watermark::fonts::home_folder("/"), std::nullopt);
  EXPECT_EQ(watermark::fonts::home_folder(""), std::nullopt);
  EXPECT_EQ(watermark::fonts::home_folder(nullptr), std::nullopt);
  // The byte 0xff cannot occur in UTF-8, so this path gives no home folder.
  EXPECT_EQ(watermark::fonts::home_folder("/home/\xff"), std::nullopt);
}

TEST(SystemFonts, TheMachineListHasItsSystemFamiliesAndExactKeys) {
  auto fonts = watermark::list_system_fonts();
  ASSERT_TRUE(fonts) << fonts.error();
  auto dejavu = std::find_if(fonts->begin(), fonts->end(), [](const auto& f) { return f.family == "DejaVu Sans"; });
  ASSERT_NE(dejavu, fonts->end()) << "fonts-dejavu-core is installed";
  EXPECT_FALSE(dejavu->is_user_font);
  const OJson j = json::write(*dejavu);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // An absent preview leaves its key out instead of writing null. The comparison also fixes the
  // order, as alphabetical order would start with displayName.
  EXPECT_EQ(keys, (std::vector<std::string>{"family", "displayName", "isUserFont"}));
}

}  // namespace
}  // namespace velmora::test
