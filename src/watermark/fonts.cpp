/*
 * Builds the font family list by reading the faces fontconfig knows and folding them into one
 * record per family. list_system_fonts queries the library and copies each face into a plain
 * FontFace, and describe_families then picks the face, display name and preview path without
 * touching fontconfig. Library calls go through the table from lib(), so its loaded flag is
 * checked before the first of them.
 */
#include "watermark/fonts.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "core/text.h"
#include "platform/text_library.h"
#include "watermark/watermark.h"

namespace velmora::watermark::fonts {

namespace {

// Brings both spellings to one form for comparison: pt_BR becomes pt-br.
std::string language_tag(std::string_view lang) {
  std::string tag = text::ascii_lower(lang);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

// Gives pt for pt-br, and the whole tag when there is no hyphen. The result views the argument,
// which must outlive it.
std::string_view primary_subtag(std::string_view tag) { return tag.substr(0, tag.find('-')); }

// A name without a language counts as English.
bool is_english(std::string_view lang) { return lang.empty() || primary_subtag(language_tag(lang)) == "en"; }

// The face's name in the user's first language that it has (exact tags before same-language
// ones); English names are the families themselves, so only other languages count.
std::optional<std::string> localized_name(const FontFace& face, std::span<const std::string> languages) {
  for (const auto& wanted : languages) {
    const std::string tag = language_tag(wanted);
    const FontFace::Name* near = nullptr;
    for (const auto& n : face.families) {
      if (is_english(n.language)) continue;
      const std::string have = language_tag(n.language);
      if (have == tag) return n.name;
      // Only the first same-language name is remembered while the search for an exact one goes on.
      // For zh-tw, a face listing zh-cn and then zh-tw still yields the zh-tw name.
      if (!near && !have.empty() && primary_subtag(have) == primary_subtag(tag)) near = &n;
    }
    if (near) return near->name;
  }
  return std::nullopt;
}

// Zero is regular, upright and of normal width. The slant penalty outweighs ordinary weight
// differences: an upright face of weight 200 scores 120, a slanted one of weight 80 scores 1000.
int irregularity(const FontFace& f) { return std::abs(f.weight - 80) + std::abs(f.width - 100) + (f.slant ? 1000 : 0); }

bool more_regular(const FontFace& a, const FontFace& b) {
  if (irregularity(a) != irregularity(b)) return irregularity(a) < irregularity(b);
  // The path breaks ties, so the choice does not hang on the order in which faces arrive; a face
  // without a file sorts first.
  return a.file.value_or("") < b.file.value_or("");
}

bool has_preview_extension(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot in a folder name is not an extension, as in /a.ttf/font.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  const std::string_view ext = path.substr(dot + 1);
  if (!text::is_valid_utf8(ext)) return false;
  const std::string lower = text::ascii_lower(ext);
  return lower == "ttf" || lower == "otf" || lower == "woff" || lower == "woff2";
}

// The slash after the folder is required, so /home/ab/x is not inside /home/a. This relies on
// home_folder having removed trailing slashes.
bool inside(std::string_view path, std::string_view folder) {
  return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

// Points into the caller's faces, which must outlive the map. The localized name comes from that
// same face, so the two are replaced together.
struct Chosen {
  const FontFace* face;
  std::optional<std::string> localized;
};

}  // namespace

std::optional<std::string> home_folder(const char* home) {
  if (!home || !text::is_valid_utf8(home)) return std::nullopt;
  std::string h = home;
  while (!h.empty() && h.back() == '/') h.pop_back();
  if (h.empty()) return std::nullopt;
  return h;
}

std::vector<SystemFontInfo> describe_families(std::span<const FontFace> faces, const std::optional<std::string>& home,
                                              std::span<const std::string> languages) {
  std::map<std::string, Chosen> families;
  for (const auto& face : faces) {
    if (face.families.empty()) continue;
    const auto localized = localized_name(face, languages);
    std::vector<std::string_view> names;
    for (const auto& n : face.families)
      if (is_english(n.language)) names.push_back(n.name);
    // A face with several English names is entered under each; one with none is entered under its
    // first name alone.
    if (names.empty()) names.push_back(face.families.front().name);
    for (const auto name : names) {
      const std::string family(text::trim_unicode(name));
      if (family.empty() || family.front() == '.') continue;  // hidden families
      // try_emplace leaves an existing entry untouched, so a later face takes over only when it is
      // more regular.
      auto [it, added] = families.try_emplace(family, Chosen{&face, localized});
      if (!added && more_regular(face, *it->second.face)) it->second = Chosen{&face, localized};
    }
  }

  std::vector<SystemFontInfo> out;
  out.reserve(families.size());
  for (const auto& [family, chosen] : families) {
    SystemFontInfo info;
    info.family = family;
    const auto& localized = chosen.localized;
    info.display_name = localized && !text::trim_unicode(*localized).empty() ? *localized : family;
    if (const auto& file = chosen.face->file) {
      info.is_user_font = !file->starts_with(kSystemFontFolder);
      // A preview path needs all of these: a user font, a known home, a file under it and a font
      // extension. Otherwise the field keeps its default.
      if (info.is_user_font && home && inside(*file, *home) && has_preview_extension(*file)) info.preview_path = *file;
    }
    out.push_back(std::move(info));
  }
  // The map already ordered families by bytes, and the stable sort keeps that order for names that
  // differ only in case.
  std::stable_sort(out.begin(), out.end(), [](const SystemFontInfo& a, const SystemFontInfo& b) {
    return text::unicode_lower(a.family) < text::unicode_lower(b.family);
  });
  return out;
}

}  // namespace velmora::watermark::fonts

namespace velmora::watermark {

namespace {

const platform::TextLibrary& lib() { return platform::text_library(); }

// This and the deleters below need no null check, because unique_ptr does not call its deleter for
// a null pointer.
struct FontSetFree {
  void operator()(FcFontSet* s) const { lib().FcFontSetDestroy(s); }
};
struct PatternFree {
  void operator()(FcPattern* p) const { lib().FcPatternDestroy(p); }
};
struct ObjectSetFree {
  void operator()(FcObjectSet* o) const { lib().FcObjectSetDestroy(o); }
};
struct StrSetFree {
  void operator()(FcStrSet* s) const { lib().FcStrSetDestroy(s); }
};
struct StrListFree {
  void operator()(FcStrList* l) const { lib().FcStrListDone(l); }
};

fonts::FontFace face_of(FcPattern* p) {
  fonts::FontFace face;
  FcChar8* value = nullptr;
  // The same index pairs a family name with its language; the loop ends at the first index without
  // a name. The strings belong to the pattern and are copied into the face.
  for (int i = 0; lib().FcPatternGetString(p, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    FcChar8* lang = nullptr;
    const bool has_lang = lib().FcPatternGetString(p, FC_FAMILYLANG, i, &lang) == FcResultMatch;
    face.families.push_back(
        {reinterpret_cast<const char*>(value), has_lang ? reinterpret_cast<const char*>(lang) : ""});
  }
  if (lib().FcPatternGetString(p, FC_FILE, 0, &value) == FcResultMatch)
    face.file = reinterpret_cast<const char*>(value);
  // When a property has no integer value the call leaves the field alone, so the defaults of
  // FontFace stand: 80, 0 and 100.
  lib().FcPatternGetInteger(p, FC_WEIGHT, 0, &face.weight);
  lib().FcPatternGetInteger(p, FC_SLANT, 0, &face.slant);
  lib().FcPatternGetInteger(p, FC_WIDTH, 0, &face.width);
  return face;
}

// An empty list is a valid answer: display names then fall back to the family names.
std::vector<std::string> user_languages() {
  std::vector<std::string> out;
  std::unique_ptr<FcStrSet, StrSetFree> langs(lib().FcGetDefaultLangs());
  if (!langs) return out;
  std::unique_ptr<FcStrList, StrListFree> list(lib().FcStrListCreate(langs.get()));
  if (!list) return out;
  while (FcChar8* lang = lib().FcStrListNext(list.get())) out.emplace_back(reinterpret_cast<const char*>(lang));
  return out;
}

}  // namespace

Result<std::vector<SystemFontInfo>> list_system_fonts() {
  const auto home = fonts::home_folder(std::getenv("HOME"));
  if (!lib().loaded) return fail("cannot load the font configuration library");
  if (!lib().FcInit()) return fail("cannot read the system font configuration");
  lib().FcInitBringUptoDate();  // picks up fonts installed since the last call
  // A pattern without properties matches every font.
  std::unique_ptr<FcPattern, PatternFree> all(lib().FcPatternCreate());
  // Only the properties named here come back, so anything new that face_of reads must be added;
  // the null ends the argument list.
  std::unique_ptr<FcObjectSet, ObjectSetFree> keys(
      lib().FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr));
  if (!all || !keys) return fail("cannot list the system font families");
  std::unique_ptr<FcFontSet, FontSetFree> set(lib().FcFontList(nullptr, all.get(), keys.get()));
  if (!set) return fail("cannot list the system font families");
  std::vector<fonts::FontFace> faces;
  faces.reserve(static_cast<std::size_t>(set->nfont));
  // The patterns belong to the set, so each is copied into a FontFace before the set is destroyed.
  for (int i = 0; i < set->nfont; ++i) faces.push_back(face_of(set->fonts[i]));
  return fonts::describe_families(faces, home, user_languages());
}

}  // namespace velmora::watermark
