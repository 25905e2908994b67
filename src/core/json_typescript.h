/*
 * Builds TypeScript type text as strings from C++ types and their declared field tables. A call to
 * `typescript` picks a `TypeScript` specialisation, which asks the specialisations of its inner
 * types for their text and joins the pieces. Records and tagged unions go through an intermediate
 * list: `ts::members_of` hands each table entry to the matching `ts::add` overload, which appends
 * rows, and `ts::object` prints them. The direction and the nesting depth travel down as
 * parameters, so no state is kept between calls.
 */
#pragma once
// TypeScript for the values the JSON kits read and write, generated from the same declarations
// (`Record<T>`, `EnumNames<E>`, `Tagged<V>`) so the interface's types cannot drift from them.
//
// `Direction::Read` describes what a reader accepts: optional fields may be left out.
// `Direction::Write` describes what the writer produces: every field is there except the
// `present` ones; `flat` members are written in place and `computed` ones by their answer type.
// A type with its own `Write<T>` specialises `TypeScript<T, Direction::Write>` beside it.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/json_read.h"
#include "core/json_write.h"

namespace velmora::json {

enum class Direction { Read, Write };

// `static std::string type(int indent)`: the type at that nesting depth; `is_union` when the text
// needs brackets before `[]`.
template <class T, Direction D, class Enable = void>
struct TypeScript;

// `indent` counts levels of two spaces. The first line of the result is not padded, so a caller
// can place the text straight after a key.
template <class T, Direction D>
std::string typescript(int indent = 0) {
  return TypeScript<T, D>::type(indent);
}

namespace ts {

// `key` is kept raw and quoted only when printed; `type` is finished text, already indented for
// its depth.
struct Member {
  std::string key;
  bool optional = false;
  std::string type;
};

// Accepts ASCII names only. Other keys, such as `2d` or `a-b`, are merely quoted, which TypeScript
// allows for any property name.
inline bool is_identifier(std::string_view key) {
  if (key.empty() || (key[0] >= '0' && key[0] <= '9')) return false;
  for (char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'))
      return false;
  return true;
}

inline std::string key_text(std::string_view key) {
  return is_identifier(key) ? std::string(key) : OJson(std::string(key)).dump();
}

inline std::string object(const std::vector<Member>& members, int indent) {
  // `{}` would accept almost any value in TypeScript; this form admits no keys.
  if (members.empty()) return "Record<string, never>";
  // At indent 1 the members get four spaces and the closing brace two, which lines the brace up
  // with the key that holds the object.
  const std::string pad(static_cast<std::size_t>(indent + 1) * 2, ' ');
  std::string out = "{\n";
  for (const Member& m : members) out += pad + key_text(m.key) + (m.optional ? "?: " : ": ") + m.type + ";\n";
  return out + std::string(static_cast<std::size_t>(indent) * 2, ' ') + "}";
}

inline std::string literal(std::string_view name) { return OJson(std::string(name)).dump(); }

// `[]` binds tighter than `|`: a vector of optional numbers must give `(number | null)[]`, since
// `number | null[]` would mean a number or an array of nulls.
template <class T, Direction D>
std::string element(int indent) {
  std::string inner = TypeScript<T, D>::type(indent);
  return TypeScript<T, D>::is_union ? "(" + inner + ")" : inner;
}

// The members a record's field table declares, in declaration order.
template <class T, Direction D>
void members_of(std::vector<Member>& out, int indent);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <Direction D, class T, class M>
void add(std::vector<Member>& out, const Field<T, M>& f, int indent) {
  // `required` matters for reading only: an `opt` integer gives `key?: number` when read and `key:
  // number` when written. The value sits one level deeper than the record.
  out.push_back({std::string(f.key), D == Direction::Read && !f.required, TypeScript<M, D>::type(indent + 1)});
}

template <Direction D, class T, class M>
void add(std::vector<Member>& out, const Flat<T, M>&, int indent) {
  static_assert(D == Direction::Write, "flat entries are written only");
  if constexpr (IsOptional<M>::value) {
    // An absent record writes none of its keys.
    const std::size_t first = out.size();
    // The indent is not raised, because these keys stand beside the outer record's own.
    members_of<typename M::value_type, D>(out, indent);
    // Starting at `first` leaves the rows added by earlier entries as they were.
    for (std::size_t i = first; i < out.size(); ++i) out[i].optional = true;
  } else {
    members_of<M, D>(out, indent);
  }
}

template <Direction D, class T, class M>
void add(std::vector<Member>& out, const Present<T, M>& p, int indent) {
  static_assert(D == Direction::Write, "present entries are written only");
  // A false flag leaves the key out, so the only value that can appear is `true`. For the same
  // reason the optional below is described by its inner type, without `| null`.
  if constexpr (std::is_same_v<M, bool>) out.push_back({std::string(p.key), true, "true"});
  else out.push_back({std::string(p.key), true, TypeScript<typename M::value_type, D>::type(indent + 1)});
}

template <Direction D, class T, class Fn>
void add(std::vector<Member>& out, const Computed<T, Fn>& c, int indent) {
  static_assert(D == Direction::Write, "computed entries are written only");
  using R = std::decay_t<std::invoke_result_t<Fn, const T&>>;
  out.push_back({std::string(c.key), false, TypeScript<R, D>::type(indent + 1)});
}

template <class T, Direction D>
void members_of(std::vector<Member>& out, int indent) {
  // The comma fold runs left to right, which keeps the rows in declaration order.
  std::apply([&](const auto&... entry) { (add<D>(out, entry, indent), ...); }, Record<T>::fields);
}

// Reading also needs the record's `expecting` text, writing just the field table, so a record
// without that text has a type for `Direction::Write` only.
template <class T, Direction D, class = void>
struct HasRecord : std::false_type {};
template <class T>
struct HasRecord<T, Direction::Read, std::enable_if_t<IsRecord<T>>> : std::true_type {};
template <class T>
struct HasRecord<T, Direction::Write, std::enable_if_t<WritableRecord<T>>> : std::true_type {};

}  // namespace ts

template <class T, Direction D>
struct TypeScript<T, D,
                  std::enable_if_t<std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                                   std::is_same_v<T, PathString>>> {
  static constexpr bool is_union = false;
  static std::string type(int) { return "string"; }
};

template <Direction D>
struct TypeScript<bool, D> {
  static constexpr bool is_union = false;
  static std::string type(int) { return "boolean"; }
};

// `bool` counts as arithmetic in C++, so it is excluded here and keeps its own specialisation.
template <class T, Direction D>
struct TypeScript<T, D, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr bool is_union = false;
  static std::string type(int) { return "number"; }
};

template <class T, Direction D>
struct TypeScript<std::optional<T>, D> {
  static constexpr bool is_union = true;
  static std::string type(int indent) { return TypeScript<T, D>::type(indent) + " | null"; }
};

template <class T, Direction D>
struct TypeScript<std::vector<T>, D> {
  static constexpr bool is_union = false;
  static std::string type(int indent) { return ts::element<T, D>(indent) + "[]"; }
};

// Defined for writing only, as the reader kit has no reader for maps.
template <class T>
struct TypeScript<std::map<std::string, T>, Direction::Write> {
  static constexpr bool is_union = false;
  static std::string type(int indent) {
    return "Record<string, " + TypeScript<T, Direction::Write>::type(indent) + ">";
  }
};

template <NamedEnum E, Direction D>
struct TypeScript<E, D> {
  // A single name is one literal and needs no brackets before `[]`.
  static constexpr bool is_union = EnumNames<E>::names.size() > 1;
  static std::string type(int) {
    std::string out;
    for (const auto& name : EnumNames<E>::names) out += (out.empty() ? "" : " | ") + ts::literal(name);
    return out;
  }
};

template <class T, Direction D>
requires(ts::HasRecord<T, D>::value && !NamedEnum<T>) struct TypeScript<T, D> {
  static constexpr bool is_union = false;
  static std::string type(int indent) {
    std::vector<ts::Member> members;
    ts::members_of<T, D>(members, indent);
    return ts::object(members, indent);
  }
};

// A tagged union: one object per alternative, its tag first.
template <IsTagged V, Direction D>
struct TypeScript<V, D> {
  static constexpr bool is_union = std::variant_size_v<V> > 1;
  template <std::size_t I>
  static std::string alternative(int indent) {
    using A = std::variant_alternative_t<I, V>;
    // The tag's type is the one literal at this alternative's position, which lets TypeScript
    // narrow the union by its tag. `names` must therefore follow the order of the variant's
    // alternatives.
    std::vector<ts::Member> members{{std::string(Tagged<V>::tag), false, ts::literal(Tagged<V>::names[I])}};
    // An alternative without a field table is a bare tag.
    if constexpr (requires { Record<A>::fields; }) ts::members_of<A, D>(members, indent);
    else static_assert(std::is_empty_v<A>, "a tagged alternative with members declares a field table");
    return ts::object(members, indent);
  }
  template <std::size_t... I>
  static std::string alternatives(int indent, std::index_sequence<I...>) {
    // Alternatives are joined at the same indent, each closing brace followed by ` | ` and the
    // next opening one.
    std::string out;
    ((out += (I == 0 ? "" : " | ") + alternative<I>(indent)), ...);
    return out;
  }
  static std::string type(int indent) {
    return alternatives(indent, std::make_index_sequence<std::variant_size_v<V>>{});
  }
};

}  // namespace velmora::json
