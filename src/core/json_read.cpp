/*
 * Turns JSON text into values and words the errors that readers of those values report. Both
 * parsers measure nesting before nlohmann sees the text and turn its exceptions into failed
 * Results; parse_document also refuses repeated keys. The message builders feed one another:
 * describe supplies what was found, one_of what was expected, and read_tag uses both kinds of text
 * when a tag names no variant.
 */
#include "core/json_read.h"

#include "core/text.h"

#include <fmt/format.h>

#include <set>
#include <vector>

namespace velmora::json {

namespace {

// Floats are shown in their shortest round-trip form, always with a decimal point or exponent.
std::string float_text(double d) {
  std::string s = fmt::format("{}", d);
  // 3.0 formats as "3" and becomes "3.0", so it can't be mistaken for an integer; "1e+20", "inf"
  // and "nan" each hold one of these letters and stay as they are.
  if (s.find_first_of(".eEni") == std::string::npos) s += ".0";
  return s;
}

std::string strip_exception_prefix(std::string what) {
  // nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
  if (!what.empty() && what.front() == '[') {
    auto end = what.find("] ");
    if (end != std::string::npos) what.erase(0, end + 2);
  }
  return what;
}

}  // namespace

std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return v.get<bool>() ? "boolean `true`" : "boolean `false`";
    // Unsigned and signed are read apart, since a value above the signed 64-bit maximum would come
    // out wrong through int64_t.
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", float_text(v.get<double>()));
    case Json::value_t::string: return "string " + text::debug_quoted(v.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
    case Json::value_t::discarded: return "null";
  }
  return "null";
}

std::string invalid_type(const Json& found, std::string_view expected) {
  return invalid_type_text(describe(found), expected);
}

std::string invalid_type_text(std::string_view found_description, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found_description, expected);
}

std::string invalid_value(std::string_view found_description, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found_description, expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

// Two names give "`a` or `b`", three give "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names) {
  if (names.empty()) return "there are no variants";
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

std::string unknown_variant(std::string_view found, std::span<const std::string_view> names) {
  // Handled here because one_of's text for an empty list would not read well after "expected".
  if (names.empty()) return fmt::format("unknown variant `{}`, there are no variants", found);
  return fmt::format("unknown variant `{}`, expected {}", found, one_of(names));
}

std::string with_elements(std::string_view expecting, std::size_t count) {
  return fmt::format("{} with {} element{}", expecting, count, count == 1 ? "" : "s");
}

// Answers the position of the tag in `names`. A number is taken as that position only from
// Source::Content: with three names, 2 answers 2, while 3 fails as outside 0 <= i < 3. Negative
// numbers and floats fail as an invalid type.
Result<std::size_t> read_tag(const Json& tag, std::span<const std::string_view> names, Source source) {
  if (tag.is_string()) {
    const auto& name = tag.get_ref<const std::string&>();
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
    return fail(unknown_variant(name, names));
  }
  if (source == Source::Content && tag.is_number_unsigned()) {
    const auto index = tag.get<std::uint64_t>();
    if (index < names.size()) return static_cast<std::size_t>(index);
    return fail(invalid_value(fmt::format("integer `{}`", index),
                              fmt::format("variant index 0 <= i < {}", names.size())));
  }
  return fail(invalid_type(tag, "variant identifier"));
}

namespace {

// Parsing is iterative, but copying, comparing and writing a value recurse once per level: a
// line of a few hundred thousand brackets would overflow the stack long after it was accepted.
std::optional<std::string> too_deep(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Steps over the escaped character, so an escaped quote does not end the string and brackets
      // after it still count as text.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Exactly kMaxDepth open levels pass; the next opening bracket fails.
      if (++depth > kMaxDepth) return fmt::format("nesting deeper than {} levels", kMaxDepth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket at depth 0 is ignored, as the unsigned count would wrap;
      // mismatched brackets are left for the parser to refuse.
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace

Result<Json> parse(std::string_view text) {
  if (auto deep = too_deep(text)) return fail(std::move(*deep));
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    return fail(strip_exception_prefix(e.what()));
  }
}

Result<Json> parse_document(std::string_view text) {
  if (auto deep = too_deep(text)) return fail(std::move(*deep));
  // One set of seen keys per open object, innermost last: {"a":{"a":1}} passes, {"a":1,"a":2}
  // fails.
  std::vector<std::set<std::string>> open_objects;
  std::optional<std::string> duplicate;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: open_objects.emplace_back(); break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case Json::parse_event_t::key:
        // insert answers false for a key already seen in this object; only the first repeat in the
        // text is kept for the message.
        if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second &&
            !duplicate)
          duplicate = duplicate_field(parsed.get<std::string>());
        break;
      default: break;
    }
    // True keeps every parsed value; a repeat does not stop the parse, so a syntax error later in
    // the text is reported instead of it.
    return true;
  };
  try {
    Json value = Json::parse(text.begin(), text.end(), watch);
    if (duplicate) return fail(std::move(*duplicate));
    return value;
  } catch (const Json::exception& e) {
    return fail(strip_exception_prefix(e.what()));
  }
}

}  // namespace velmora::json
