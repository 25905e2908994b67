#pragma once
// The font families for the picker, described from fontconfig's face list: which file stands
// for each family, whether it is the user's, and which files the web view may load as a preview.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "watermark/request.h"

namespace velmora::watermark::fonts {

// One face as fontconfig lists it: its family names, each with its language ("" when unknown).
struct FontFace {
  struct Name {
    std::string name;
    std::string language;
  };
  std::vector<Name> families;
  std::optional<std::string> file;
  int weight = 80;  // fontconfig's scale: 80 regular
  int slant = 0;    // 0 roman
  int width = 100;  // 100 normal
};

// Fonts under this folder come with the system; every other known file is the user's.
inline constexpr std::string_view kSystemFontFolder = "/usr/share/fonts/";

// HOME without trailing slashes; none when unset, not UTF-8, or nothing remains.
std::optional<std::string> home_folder(const char* home);

// One record per family, sorted for display (case-insensitively), hidden families (a leading
// ".") left out. A family is described by its most regular face. `languages` are the user's, in
// order of preference, for the display name.
std::vector<SystemFontInfo> describe_families(std::span<const FontFace> faces, const std::optional<std::string>& home,
                                              std::span<const std::string> languages);

}  // namespace velmora::watermark::fonts
