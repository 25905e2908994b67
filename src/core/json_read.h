#pragma once
// The JSON reader kit: reads request records and values out of parsed JSON with the system's
// reading rules and its exact error texts.
//
// Rules (shared by every command and stored document):
// - Objects are read by key, in the order the parsed object keeps them (ascending byte order for
//   command arguments); unknown keys are skipped; the first value that cannot be read ends the
//   reading; then absent optional fields keep their defaults and the first absent required field,
//   in declaration order, fails with "missing field `{}`".
// - A record may be given as an array of its values in declaration order.
// - Integer fields accept only JSON integers in range; floating-point fields accept any number.
// - Enumerations are strings (or a one-key object whose value is null).
// - Tagged unions carry their variant in a tag key that may stand anywhere among the keys.
//
// Values are read from one of two sources. `Source::Value` is a request as the interface sent it.
// `Source::Content` is a buffered copy another reader has already taken apart (the fields beside a
// union's tag, or a step description of a pipeline): there a tag may also be a variant index, and
// surplus array elements are reported with the "elements in sequence" text.

#include <array>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace velmora::json {

enum class Source { Value, Content };

// ---- Texts ---------------------------------------------------------------------------------

// The reader's words for a value found: "integer `5`", "string \"x\"", "null", "map", ...
std::string describe(const Json& v);
std::string invalid_type(const Json& found, std::string_view expected);
std::string invalid_type_text(std::string_view found_description, std::string_view expected);
std::string invalid_value(std::string_view found_description, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`"
std::string one_of(std::span<const std::string_view> names);
std::string unknown_variant(std::string_view found, std::span<const std::string_view> names);
// "struct X with 9 elements" / "... with 1 element"
std::string with_elements(std::string_view expecting, std::size_t count);

// ---- Parsing -------------------------------------------------------------------------------

// The deepest nesting of arrays and objects that parsing accepts.
inline constexpr std::size_t kMaxDepth = 512;

// Parses text as the interface's arguments are parsed: a repeated key keeps its last value.
// Nesting deeper than kMaxDepth is refused.
Result<Json> parse(std::string_view text);
// Parses a stored document (catalog, manifest): a key given twice in one object fails with
// "duplicate field `{}`".
Result<Json> parse_document(std::string_view text);

// ---- Readers -------------------------------------------------------------------------------

template <class T, class Enable = void>
struct Read;

template <class T>
Result<T> read(const Json& value, Source source = Source::Value) {
  return Read<T>::read(value, source);
}

// Strings and booleans.
template <>
struct Read<std::string> {
  static Result<std::string> read(const Json& v, Source) {
    if (v.is_string()) return v.get_ref<const std::string&>();
    return fail(invalid_type(v, "a string"));
  }
};

// A file-system path as a request names it. It behaves as the string it is; reading refuses a
// NUL character, which the system calls would take as the end of the path and so act on
// another file than the one named.
struct PathString : std::string {
  using std::string::string;
  PathString() = default;
  PathString(std::string text) : std::string(std::move(text)) {}
  operator std::filesystem::path() const { return std::filesystem::path(static_cast<const std::string&>(*this)); }
};

template <>
struct Read<PathString> {
  static Result<PathString> read(const Json& v, Source source) {
    auto text = TRY(Read<std::string>::read(v, source));
    if (text.find('\0') != std::string::npos)
      return fail(invalid_value(describe(v), "a path without NUL characters"));
    return PathString(std::move(text));
  }
};

template <>
struct Read<bool> {
  static Result<bool> read(const Json& v, Source) {
    if (v.is_boolean()) return v.get<bool>();
    return fail(invalid_type(v, "a boolean"));
  }
};

template <class T>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
  else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  else return "i64";
}

template <class T>
struct Read<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Result<T> read(const Json& v, Source) {
    constexpr auto name = integer_name<T>();
    if (v.is_number_unsigned()) {
      const std::uint64_t n = v.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        return fail(invalid_value("integer `" + std::to_string(n) + "`", name));
      return static_cast<T>(n);
    }
    if (v.is_number_integer()) {
      const std::int64_t n = v.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        if (n < 0) return fail(invalid_value("integer `" + std::to_string(n) + "`", name));
      } else {
        if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            n > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
          return fail(invalid_value("integer `" + std::to_string(n) + "`", name));
      }
      return static_cast<T>(n);
    }
    return fail(invalid_type(v, name));
  }
};

template <class T>
struct Read<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static Result<T> read(const Json& v, Source) {
    if (v.is_number()) return static_cast<T>(v.get<double>());
    return fail(invalid_type(v, std::is_same_v<T, float> ? "f32" : "f64"));
  }
};

// null means absent; anything else is read as T.
template <class T>
struct Read<std::optional<T>> {
  static Result<std::optional<T>> read(const Json& v, Source source) {
    if (v.is_null()) return std::optional<T>{};
    auto inner = Read<T>::read(v, source);
    if (!inner) return fail(std::move(inner).error());
    return std::optional<T>{std::move(*inner)};
  }
};

template <class T>
struct Read<std::vector<T>> {
  static Result<std::vector<T>> read(const Json& v, Source source) {
    if (!v.is_array()) return fail(invalid_type(v, "a sequence"));
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& element : v) {
      auto item = Read<T>::read(element, source);
      if (!item) return fail(std::move(item).error());
      out.push_back(std::move(*item));
    }
    return out;
  }
};

// ---- Enumerations --------------------------------------------------------------------------

// Specialise with `static constexpr std::array<std::string_view, N> names` in declaration order;
// the enumeration's values are 0 .. N-1 in that order.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::names; };

template <NamedEnum E>
constexpr std::string_view name_of(E value) {
  return EnumNames<E>::names[static_cast<std::size_t>(value)];
}

template <NamedEnum E>
Result<E> enum_from_name(std::string_view name) {
  constexpr auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<E>(i);
  return fail(unknown_variant(name, names));
}

// The name as a string, or the one-key object form {"name": null}.
template <NamedEnum E>
Result<E> read_enum_name(const Json& v) {
  if (v.is_string()) return enum_from_name<E>(v.get_ref<const std::string&>());
  if (v.is_object()) {
    if (v.size() != 1) return fail(invalid_value("map", "map with a single key"));
    auto it = v.begin();
    auto value = enum_from_name<E>(it.key());
    if (!value) return value;
    if (!it->is_null()) return fail(invalid_type(*it, "unit"));
    return value;
  }
  return fail(invalid_type(v, "string or map"));
}

template <NamedEnum E>
struct Read<E> {
  static Result<E> read(const Json& v, Source) { return read_enum_name<E>(v); }
};

// ---- Records -------------------------------------------------------------------------------

template <class T, class M>
struct Field {
  std::string_view key;
  M T::*member;
  bool required;
  bool null_is_default;  // null leaves the default in place instead of being read
};

template <class T, class M>
constexpr Field<T, M> req(std::string_view key, M T::*member) {
  return {key, member, true, false};
}
// Optional: absent keeps the default the record's type gives the member.
template <class T, class M>
constexpr Field<T, M> opt(std::string_view key, M T::*member) {
  return {key, member, false, false};
}
// Optional where JSON null also keeps the default.
template <class T, class M>
constexpr Field<T, M> opt_or_null(std::string_view key, M T::*member) {
  return {key, member, false, true};
}

// Specialise with `static constexpr std::string_view expecting = "struct Name"` and
// `static constexpr auto fields = std::tuple{req(...), opt(...), ...}` in declaration order.
template <class T>
struct Record;

template <class T>
concept IsRecord = requires {
  Record<T>::fields;
  Record<T>::expecting;
};

namespace detail {

template <class Tuple, class Fn, std::size_t... I>
void for_each_indexed(const Tuple& tuple, Fn&& fn, std::index_sequence<I...>) {
  (fn(std::integral_constant<std::size_t, I>{}, std::get<I>(tuple)), ...);
}

template <class Tuple, class Fn>
void for_each_indexed(const Tuple& tuple, Fn&& fn) {
  for_each_indexed(tuple, std::forward<Fn>(fn),
                   std::make_index_sequence<std::tuple_size_v<std::decay_t<Tuple>>>{});
}

template <class T, class F>
std::optional<std::string> read_member(T& out, const F& field, const Json& value, Source source) {
  using M = std::remove_reference_t<decltype(out.*(field.member))>;
  if (field.null_is_default && value.is_null()) return std::nullopt;
  auto read = Read<M>::read(value, source);
  if (!read) return std::move(read).error();
  out.*(field.member) = std::move(*read);
  return std::nullopt;
}

}  // namespace detail

template <IsRecord T>
Result<T> read_record_object(const Json& v, Source source) {
  constexpr auto& fields = Record<T>::fields;
  constexpr std::size_t count = std::tuple_size_v<std::decay_t<decltype(fields)>>;
  T out{};
  std::array<bool, count> seen{};
  std::optional<std::string> error;
  for (auto it = v.begin(); it != v.end() && !error; ++it) {
    const std::string& key = it.key();
    bool matched = false;
    detail::for_each_indexed(fields, [&](auto index, const auto& field) {
      if (matched || field.key != key) return;
      matched = true;
      seen[index] = true;
      error = detail::read_member(out, field, *it, source);
    });
  }
  if (error) return fail(std::move(*error));
  detail::for_each_indexed(fields, [&](auto index, const auto& field) {
    if (!error && !seen[index] && field.required) error = missing_field(field.key);
  });
  if (error) return fail(std::move(*error));
  return out;
}

template <IsRecord T>
Result<T> read_record_array(const Json& v, Source source) {
  constexpr auto& fields = Record<T>::fields;
  constexpr std::size_t count = std::tuple_size_v<std::decay_t<decltype(fields)>>;
  T out{};
  std::optional<std::string> error;
  detail::for_each_indexed(fields, [&](auto index, const auto& field) {
    if (error) return;
    if (index < v.size()) {
      error = detail::read_member(out, field, v[index], source);
    } else if (field.required) {
      error = invalid_length(index, with_elements(Record<T>::expecting, count));
    }
  });
  if (error) return fail(std::move(*error));
  if (v.size() > count) {
    if (source == Source::Value) return fail(invalid_length(v.size(), "fewer elements in array"));
    return fail(invalid_length(
        v.size(), count == 1 ? std::string("1 element in sequence")
                             : std::to_string(count) + " elements in sequence"));
  }
  return out;
}

template <IsRecord T>
struct Read<T> {
  static Result<T> read(const Json& v, Source source) {
    if (v.is_object()) return read_record_object<T>(v, source);
    if (v.is_array()) return read_record_array<T>(v, source);
    return fail(invalid_type(v, Record<T>::expecting));
  }
};

// ---- Tagged unions -------------------------------------------------------------------------

// Specialise for a std::variant with `static constexpr std::string_view tag = "kind"`,
// `static constexpr std::string_view expecting = "internally tagged enum Name"` and
// `static constexpr std::array<std::string_view, N> names` (one per alternative, in order).
template <class V>
struct Tagged;

template <class V>
concept IsTagged = requires {
  Tagged<V>::tag;
  Tagged<V>::names;
  Tagged<V>::expecting;
};

// The variant index a tag value names. From buffered content an unsigned integer index is a tag too.
Result<std::size_t> read_tag(const Json& tag, std::span<const std::string_view> names, Source source);

namespace detail {

template <class V, std::size_t I>
Result<V> read_alternative(const Json& rest) {
  auto alt = Read<std::variant_alternative_t<I, V>>::read(rest, Source::Content);
  if (!alt) return fail(std::move(alt).error());
  return V{std::in_place_index<I>, std::move(*alt)};
}

template <class V, std::size_t... I>
Result<V> read_alternative_at(std::size_t index, const Json& rest, std::index_sequence<I...>) {
  using Reader = Result<V> (*)(const Json&);
  static constexpr Reader readers[] = {&read_alternative<V, I>...};
  return readers[index](rest);
}

}  // namespace detail

template <IsTagged V>
struct Read<V> {
  static Result<V> read(const Json& v, Source source) {
    constexpr auto& names = Tagged<V>::names;
    std::size_t index = 0;
    Json rest;
    if (v.is_object()) {
      auto tag = v.find(std::string(Tagged<V>::tag));
      if (tag == v.end()) return fail(missing_field(Tagged<V>::tag));
      auto found = read_tag(*tag, names, source);
      if (!found) return fail(std::move(found).error());
      index = *found;
      rest = Json::object();
      for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != Tagged<V>::tag) rest[it.key()] = *it;
    } else if (v.is_array()) {
      if (v.empty()) return fail(missing_field(Tagged<V>::tag));
      auto found = read_tag(v[0], names, source);
      if (!found) return fail(std::move(found).error());
      index = *found;
      rest = Json::array();
      for (std::size_t i = 1; i < v.size(); ++i) rest.push_back(v[i]);
    } else {
      return fail(invalid_type(v, Tagged<V>::expecting));
    }
    return detail::read_alternative_at<V>(index, rest,
                                          std::make_index_sequence<std::variant_size_v<V>>{});
  }
};

}  // namespace velmora::json

namespace velmora {
using json::PathString;
}  // namespace velmora
