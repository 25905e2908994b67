#pragma once
// The shape of a value the reader kit reads, described from the same declarations it reads with
// (`Record<T>`, `EnumNames<E>`, `Tagged<V>`), so a description cannot drift from the reading.
//
//   a record           {"key": shape, "optionalKey?": shape, ...} in declaration order
//   a sequence         [shape]
//   an enumeration     {"enum": ["jpeg", "png"]}
//   a tagged union     {"oneOf": [{"<tag>": {"enum": ["name"]}, ...the alternative's keys}, ...]}
//   an optional value  the value's shape followed by " | null" (a record or sequence: oneOf with null)
//   scalars            "string", "path" (a string without NUL), "boolean", "u8" .. "i64", "f32", "f64"

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/json_read.h"

namespace velmora::json {

template <class T, class Enable = void>
struct Shape;

template <class T>
OJson shape() {
  return Shape<T>::describe();
}

template <>
struct Shape<std::string> {
  static OJson describe() { return "string"; }
};

template <>
struct Shape<PathString> {
  static OJson describe() { return "path"; }
};

template <>
struct Shape<bool> {
  static OJson describe() { return "boolean"; }
};

template <class T>
struct Shape<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static OJson describe() { return std::string(integer_name<T>()); }
};

template <class T>
struct Shape<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static OJson describe() { return std::is_same_v<T, float> ? "f32" : "f64"; }
};

template <class T>
struct Shape<std::optional<T>> {
  static OJson describe() {
    OJson inner = Shape<T>::describe();
    if (inner.is_string()) return inner.get<std::string>() + " | null";
    return OJson{{"oneOf", OJson::array({std::move(inner), nullptr})}};
  }
};

template <class T>
struct Shape<std::vector<T>> {
  static OJson describe() { return OJson::array({Shape<T>::describe()}); }
};

namespace detail {

inline OJson one_of_names(std::span<const std::string_view> names) {
  OJson list = OJson::array();
  for (const auto& name : names) list.push_back(std::string(name));
  return OJson{{"enum", std::move(list)}};
}

}  // namespace detail

template <NamedEnum E>
struct Shape<E> {
  static OJson describe() { return detail::one_of_names(EnumNames<E>::names); }
};

template <IsRecord T>
struct Shape<T> {
  static OJson describe() {
    OJson out = OJson::object();
    std::apply(
        [&](const auto&... field) {
          ((out[std::string(field.key) + (field.required ? "" : "?")] =
                Shape<std::remove_cvref_t<decltype(std::declval<T&>().*(field.member))>>::describe()),
           ...);
        },
        Record<T>::fields);
    return out;
  }
};

template <IsTagged V>
struct Shape<V> {
  template <std::size_t... I>
  static OJson alternatives(std::index_sequence<I...>) {
    OJson out = OJson::array();
    (out.push_back(alternative<I>()), ...);
    return out;
  }
  template <std::size_t I>
  static OJson alternative() {
    OJson one = OJson::object();
    one[std::string(Tagged<V>::tag)] = detail::one_of_names(std::span(&Tagged<V>::names[I], 1));
    OJson rest = Shape<std::variant_alternative_t<I, V>>::describe();
    if (rest.is_object())
      for (auto& [key, item] : rest.items()) one[key] = std::move(item);
    return one;
  }
  static OJson describe() {
    return OJson{{"oneOf", alternatives(std::make_index_sequence<std::variant_size_v<V>>{})}};
  }
};

}  // namespace velmora::json
