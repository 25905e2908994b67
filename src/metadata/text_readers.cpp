// Tolerant readers of textual metadata: they never fail, they find what they can.

#include <fmt/format.h>

#include "core/text.h"
#include "metadata/inspect.h"

namespace velmora::metadata {

namespace {

bool contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

std::string trimmed(std::string_view s) { return std::string(text::trim_unicode(s)); }

// Zero bytes are stripped from both ends before whitespace, because fixed-size metadata strings
// are often padded with them. The view points into the parameter s, which outlives the copy made
// by trimmed.
std::string strip_nuls_and_trim(std::string s) {
  std::string_view v = s;
  while (!v.empty() && v.front() == '\0') v.remove_prefix(1);
  while (!v.empty() && v.back() == '\0') v.remove_suffix(1);
  return trimmed(v);
}

// Attribute form: name="value".
std::optional<std::string> xmp_attribute(std::string_view xmp, std::string_view name) {
  // Including the equals sign and quote keeps a name from matching a longer one that starts with
  // it.
  const std::string pattern = std::string(name) + "=\"";
  const auto at = xmp.find(pattern);
  if (at == std::string_view::npos) return std::nullopt;
  const auto start = at + pattern.size();
  const auto close = xmp.find('"', start);
  if (close == std::string_view::npos) return std::nullopt;
  auto value = trimmed(xmp.substr(start, close - start));
  if (value.empty()) return std::nullopt;
  return value;
}

// Element form: <name ...>inner</name>, a list taking its first item.
std::optional<std::string> xmp_element(std::string_view xmp, std::string_view name) {
  // The tag is searched without its closing bracket so that attributes may follow the name.
  const auto open = xmp.find(fmt::format("<{}", name));
  if (open == std::string_view::npos) return std::nullopt;
  const auto gt = xmp.find('>', open);
  if (gt == std::string_view::npos) return std::nullopt;
  const auto close = xmp.find("</" + std::string(name) + ">", gt);
  if (close == std::string_view::npos) return std::nullopt;
  std::string inner = trimmed(xmp.substr(gt + 1, close - gt - 1));
  // For <dc:rights><rdf:Alt><rdf:li xml:lang="x-default">Me</rdf:li></rdf:Alt></dc:rights> this
  // yields Me. If the item is not closed, inner keeps its markup and read_xmp_fields then drops it
  // for containing a less-than sign.
  const auto li = inner.find("<rdf:li");
  if (li != std::string::npos) {
    const auto li_gt = inner.find('>', li);
    if (li_gt != std::string::npos) {
      const auto li_end = inner.find("</rdf:li>", li_gt);
      if (li_end != std::string::npos) inner = trimmed(std::string_view(inner).substr(li_gt + 1, li_end - li_gt - 1));
    }
  }
  // May be empty, unlike the attribute form, so the caller tests for that.
  return inner;
}

struct XmpProperty {
  std::string_view key, name;
};
// Table order is also the order in which items reach the scan.
constexpr XmpProperty kXmpProperties[] = {
    {"xmp.creatorTool", "xmp:CreatorTool"}, {"xmp.createDate", "xmp:CreateDate"},
    {"xmp.modifyDate", "xmp:ModifyDate"},   {"xmp.creator", "dc:creator"},
    {"xmp.rights", "dc:rights"},            {"xmp.description", "dc:description"},
    {"xmp.softwareAgent", "stEvt:softwareAgent"},
};

struct IptcDataset {
  std::uint8_t number;
  std::string_view key, raw_name;
  bool sensitive;
};
// Dataset 25, the keywords, is not listed because it can repeat; read_iptc_fields joins its values
// into one item.
constexpr IptcDataset kIptcDatasets[] = {
    {80, "iptc.byline", "IPTC:By-line", true},           {90, "iptc.city", "IPTC:City", true},
    {95, "iptc.province", "IPTC:Province-State", true},  {101, "iptc.country", "IPTC:Country", true},
    {116, "iptc.copyright", "IPTC:CopyrightNotice", false}, {120, "iptc.caption", "IPTC:Caption-Abstract", false},
};

// Requires off and size to lie inside p and size to be at least 12, which icc_profile_description
// checks first. Otherwise the read at byte 8 or the subtraction size - 12 would go wrong.
std::optional<std::string> icc_desc_text(ByteView p, std::uint32_t off, std::uint32_t size) {
  const ByteView tag = p.subspan(off, size);
  if (equals_at(tag, 0, "desc")) {
    const std::uint32_t count = be32(tag.data() + 8);
    // The stored count is clamped to the bytes after the 12-byte head, so an overstated count
    // cannot read past the tag.
    const std::size_t n = std::min<std::uint64_t>(count, size - 12);
    return strip_nuls_and_trim(text::to_valid_utf8(as_text(tag.subspan(12, n))));
  }
  // The first name record ends at byte 27, so size must exceed 27 before its length at 20 and
  // offset at 24 are read. Only this first translation is used.
  if (equals_at(tag, 0, "mluc") && size > 27 && be32(tag.data() + 8) != 0) {
    const std::uint32_t length = be32(tag.data() + 20);
    const std::uint32_t offset = be32(tag.data() + 24);
    // The sum is taken in 64 bits because two large 32-bit values could wrap and pass the test. A
    // length of 0 or 1 holds no complete UTF-16 unit.
    if (length <= 1 || std::uint64_t{length} + offset > size) return std::nullopt;
    std::string out;
    const std::uint8_t* s = tag.data() + offset;
    const std::size_t units = length / 2;
    for (std::size_t i = 0; i < units; ++i) {
      char32_t c = be16(s + 2 * i);
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
        const char32_t low = be16(s + 2 * (i + 1));
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
          // increment skips the low half just consumed.
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        } else {
          // Only the high half is replaced. The index is not advanced further, so the following
          // unit is decoded on its own.
          c = 0xFFFD;
        }
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        // Reached by a low half without a high one before it, or by a high half in the last unit.
        c = 0xFFFD;
      }
      text::append_utf8(out, c);
    }
    return strip_nuls_and_trim(std::move(out));
  }
  return std::nullopt;
}

}  // namespace

std::string decode_trimmed(std::string_view bytes) { return trimmed(text::to_valid_utf8(bytes)); }

// The cap applies to the trimmed UTF-8 text in bytes, and the total in the note is that text's
// size, not the raw input's.
std::string truncate_report_text(std::string_view bytes) {
  std::string s = decode_trimmed(bytes);
  if (s.size() <= kReportTextCap) return s;
  // The byte at cut is the first one dropped. While it is a continuation byte the cut moves back,
  // so a character straddling the cap is left out whole.
  std::size_t cut = kReportTextCap;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return fmt::format("{}\n\u2026 [truncated, {} bytes total]", std::string_view(s).substr(0, cut), s.size());
}

// Counts bytes, not characters, so non-ASCII text reaches the limit of 120 sooner.
bool is_multiline(std::string_view text) { return text.size() > 120 || contains(text, "\n"); }

// Some keys are decisive whatever the text says. The generic comment keys need evidence in the
// text, and other keys are rejected. Keys are compared without regard to ASCII case, while the
// markers in the text are case-sensitive.
bool detect_ai_parameters(std::string_view key, std::string_view text) {
  const std::string k = text::ascii_lower(key);
  for (std::string_view always : {"parameters", "prompt", "workflow", "dream", "sd-metadata", "generation data"})
    if (k == always) return true;
  if (k != "comment" && k != "description" && k != "usercomment") return false;
  const std::string_view t = text::trim_unicode(text);
  if (contains(t, "Negative prompt:")) return true;
  if (contains(t, "Steps:") && contains(t, "Sampler:")) return true;
  return !t.empty() && t.front() == '{' &&
         (contains(t, "\"class_type\"") || contains(t, "\"uc\"") || contains(t, "\"cfg_scale\""));
}

std::optional<ByteView> xmp_app1_packet(ByteView payload) {
  if (!starts_with(payload, kXmpIdentifier)) return std::nullopt;
  return payload.subspan(kXmpIdentifier.size());
}

// Finds where the text of a PNG iTXt chunk begins, past the keyword, two bytes, language tag and
// translated keyword. With keyword ab, its zero byte is at 2 and the language starts at 5; if both
// later strings are empty, their zeros are at 5 and 6 and the text starts at 7.
std::optional<std::size_t> itxt_text_offset(ByteView chunk) {
  const auto sv = as_text(chunk);
  const auto keyword_end = sv.find('\0');
  if (keyword_end == std::string_view::npos) return std::nullopt;
  // The compression flag and method bytes follow the keyword's zero byte.
  const std::size_t language = keyword_end + 3;
  if (language > sv.size()) return std::nullopt;
  const auto language_end = sv.find('\0', language);
  if (language_end == std::string_view::npos) return std::nullopt;
  const auto translated_end = sv.find('\0', language_end + 1);
  if (translated_end == std::string_view::npos) return std::nullopt;
  return translated_end + 1;
}

void read_xmp_fields(std::string_view xmp, ExifContainerScan& scan) {
  if (contains(xmp, "exif:GPS") || contains(xmp, ":GPSLatitude") || contains(xmp, ":GPSLongitude"))
    scan.xmp_mentions_gps = true;
  for (const auto& p : kXmpProperties) {
    // XMP allows a simple property as an attribute or as an element, so the element form is tried
    // only when the attribute gives nothing.
    auto value = xmp_attribute(xmp, p.name);
    if (!value) value = xmp_element(xmp, p.name);
    if (!value || value->empty() || contains(*value, "<")) continue;
    scan.text_metadata = true;
    scan.text_items.push_back({std::string(p.key), std::string(p.name), truncate_report_text(*value)});
  }
  // Only the presence of an edit history is reported, flagged sensitive, and not its contents.
  if (contains(xmp, "<xmpMM:History") || contains(xmp, "photoshop:History")) {
    scan.text_metadata = true;
    scan.text_items.push_back({"xmp.editHistory", "xmpMM:History", "Present", true});
  }
}

void read_iptc_fields(ByteView d, ExifContainerScan& scan) {
  std::vector<std::string> keywords;
  std::size_t at = 0;
  while (at < d.size()) {
    // Anything that is not a marker with a full five-byte header is stepped over one byte at a
    // time, so leading wrapper bytes do no harm.
    if (d[at] != 0x1C || d.size() - at < 5) {
      ++at;
      continue;
    }
    const std::uint8_t record = d[at + 1];
    const std::uint8_t dataset = d[at + 2];
    std::uint64_t length = be16(d.data() + at + 3);
    std::size_t data = at + 5;
    // With the high bit set, the low 15 bits say how many bytes hold the real length: 0x8004
    // followed by 00 01 00 00 means 65536. More than four such bytes ends the walk, keeping what
    // was already found.
    if (length & 0x8000) {
      const std::size_t count = length & 0x7FFF;
      if (count > 4 || !fits(data, count, d.size())) break;
      length = 0;
      for (std::size_t i = 0; i < count; ++i) length = (length << 8) | d[data + i];
      data += count;
    }
    if (!fits(data, length, d.size())) break;
    // The position moves on before the filters below, so each continue still makes progress.
    at = data + length;
    if (record != 2) continue;
    std::string value = strip_nuls_and_trim(text::to_valid_utf8(as_text(d.subspan(data, length))));
    if (value.empty()) continue;
    scan.text_metadata = true;
    if (dataset == 25) {
      keywords.push_back(std::move(value));
      continue;
    }
    for (const auto& ds : kIptcDatasets)
      if (ds.number == dataset)
        scan.text_items.push_back(
            {std::string(ds.key), std::string(ds.raw_name), truncate_report_text(value), ds.sensitive});
  }
  if (!keywords.empty())
    scan.text_items.push_back({"iptc.keywords", "IPTC:Keywords", fmt::format("{}", fmt::join(keywords, ", "))});
}

std::optional<std::string> icc_profile_description(ByteView p) {
  // The profile header takes 128 bytes and the tag count four more, hence the minimum of 132.
  if (p.size() < 132 || !equals_at(p, 36, "acsp")) return std::nullopt;
  const std::uint32_t count = be32(p.data() + 128);
  // The cap bounds the work when the count is absurdly large. Entries are 12 bytes each, so entry
  // 2 starts at 156.
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 256); ++i) {
    const std::uint64_t entry = 132 + 12ull * i;
    if (!fits(entry, 12, p.size())) break;
    if (!equals_at(p, entry, "desc")) continue;
    const std::uint32_t off = be32(p.data() + entry + 4);
    const std::uint32_t size = be32(p.data() + entry + 8);
    if (size <= 11 || !fits(off, size, p.size())) continue;
    auto name = icc_desc_text(p, off, size);
    // An unreadable or empty description does not end the search; a later desc entry may still
    // supply the name.
    if (name && !name->empty()) return name;
  }
  return std::nullopt;
}

// A comment goes to exactly one list. Generation parameters return early, before text_metadata is
// set.
void read_jpeg_comment(std::string_view text, ExifContainerScan& scan) {
  if (detect_ai_parameters("comment", text)) {
    scan.generation_items.push_back({"ai.parameters", "JPEG:Comment", truncate_report_text(text), true, true});
    return;
  }
  scan.text_metadata = true;
  scan.text_items.push_back({"meta.comment", "JPEG:Comment", truncate_report_text(text), false, is_multiline(text)});
}

void read_png_text(const std::string& keyword, std::string_view raw, ExifContainerScan& scan) {
  const std::string_view text = text::trim_unicode(raw);
  if (text.empty()) return;
  if (keyword == kPngXmpKeyword) {
    scan.text_metadata = true;
    read_xmp_fields(text, scan);
    // The packet's fields are already listed, so the raw tag records only its size.
    scan.container_tags.push_back({"Container", "iTXt", keyword, fmt::format("{} bytes", text.size())});
    return;
  }
  const std::string capped = truncate_report_text(text);
  // Detection sees the full text, not the capped copy, so markers beyond the cap still count.
  if (detect_ai_parameters(keyword, text)) {
    // Lowercasing makes Parameters and parameters share the key ai.parameters; the raw name keeps
    // the original spelling.
    scan.generation_items.push_back({"ai." + text::ascii_lower(keyword), keyword, capped, true, true});
  } else {
    scan.text_metadata = true;
    scan.text_items.push_back({"png." + keyword, "PNG:" + keyword, capped, false, is_multiline(text)});
  }
  scan.container_tags.push_back({"Container", "TEXT", keyword, capped});
}

}  // namespace velmora::metadata
