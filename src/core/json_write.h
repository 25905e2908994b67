#pragma once
// The JSON writer kit: answers and events written from the same declared field tables the reader
// kit reads requests with (`Record<T>` in core/json_read.h), keys in declaration order.
//
// A record that goes both ways declares its keys once, with req/opt; one that is only written may
// use `field` for the same. Three more entries are for writing only:
//   - `flat(&T::member)` writes the member's own record keys in place (a status that extends a spec);
//   - `computed("key", +[](const T&) { ... })` writes what the function answers;
//   - `present("key", &T::member)` leaves the key out when the member is absent: an empty
//     std::optional, or a flag that is false (answers that only mention what holds).
// Values: strings, booleans and numbers as they are; std::optional as the value or null; vectors as
// arrays; maps keyed by text as objects; named enumerations by name; records as objects; tagged
// unions with their tag key first.
// A type the kit does not know may specialise `Write<T>` with `static OJson write(const T&)`.

#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/json_read.h"

namespace velmora::json {

// ---- Field-table entries for writing only ---------------------------------------------------

template <class T, class M>
struct Flat {
  M T::*member;
};

template <class T, class Fn>
struct Computed {
  std::string_view key;
  Fn fn;
};

template <class T, class M>
struct Present {
  std::string_view key;
  M T::*member;
};

// The same entry as `req`, for records that are only written.
template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member) {
  return {key, member, true, false};
}

template <class T, class M>
constexpr Flat<T, M> flat(M T::*member) {
  return {member};
}

template <class T, class M>
constexpr Present<T, M> present(std::string_view key, M T::*member) {
  static_assert(
      std::is_same_v<M, bool> ||
          requires(const M& m) {
            { m.has_value() } -> std::same_as<bool>;
            *m;
          },
      "present() takes an optional or a flag");
  return {key, member};
}

template <class T, class R>
constexpr Computed<T, R (*)(const T&)> computed(std::string_view key, R (*fn)(const T&)) {
  return {key, fn};
}

// ---- Writers --------------------------------------------------------------------------------

template <class T, class Enable = void>
struct Write;

template <class T>
OJson write(const T& value) {
  return Write<T>::write(value);
}

// Records that can be written: a field table (an `expecting` text is needed only for reading).
template <class T>
concept WritableRecord = requires {
  Record<T>::fields;
};

template <class T>
struct Write<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_same_v<T, std::string>>> {
  static OJson write(const T& value) { return OJson(value); }
};

template <>
struct Write<PathString> {
  static OJson write(const PathString& value) { return OJson(static_cast<const std::string&>(value)); }
};

template <>
struct Write<std::string_view> {
  static OJson write(std::string_view value) { return OJson(std::string(value)); }
};

template <class T>
struct Write<std::optional<T>> {
  static OJson write(const std::optional<T>& value) { return value ? Write<T>::write(*value) : OJson(nullptr); }
};

template <class T>
struct Write<std::vector<T>> {
  static OJson write(const std::vector<T>& values) {
    OJson out = OJson::array();
    for (const auto& value : values) out.push_back(Write<T>::write(value));
    return out;
  }
};

template <class T>
struct Write<std::map<std::string, T>> {
  static OJson write(const std::map<std::string, T>& values) {
    OJson out = OJson::object();
    for (const auto& [key, value] : values) out[key] = Write<T>::write(value);
    return out;
  }
};

template <NamedEnum E>
struct Write<E> {
  static OJson write(E value) { return OJson(std::string(name_of(value))); }
};

namespace detail {

template <class T, class M>
void write_entry(OJson& out, const T& value, const Field<T, M>& entry) {
  out[std::string(entry.key)] = Write<M>::write(value.*(entry.member));
}

template <class T, class M>
void write_entry(OJson& out, const T& value, const Flat<T, M>& entry) {
  OJson inner = Write<M>::write(value.*(entry.member));
  for (auto& [key, item] : inner.items()) out[key] = std::move(item);
}

template <class T, class M>
void write_entry(OJson& out, const T& value, const Present<T, M>& entry) {
  const M& member = value.*(entry.member);
  if constexpr (std::is_same_v<M, bool>) {
    if (member) out[std::string(entry.key)] = true;
  } else if (member) {
    out[std::string(entry.key)] = Write<typename M::value_type>::write(*member);
  }
}

template <class T, class Fn>
void write_entry(OJson& out, const T& value, const Computed<T, Fn>& entry) {
  using R = std::decay_t<std::invoke_result_t<Fn, const T&>>;
  out[std::string(entry.key)] = Write<R>::write(entry.fn(value));
}

}  // namespace detail

template <WritableRecord T>
struct Write<T> {
  static OJson write(const T& value) {
    OJson out = OJson::object();
    std::apply([&](const auto&... entry) { (detail::write_entry(out, value, entry), ...); }, Record<T>::fields);
    return out;
  }
};

// A tagged union: the tag key first, then the alternative's own keys.
template <IsTagged V>
struct Write<V> {
  static OJson write(const V& value) {
    OJson out = OJson::object();
    out[std::string(Tagged<V>::tag)] = std::string(Tagged<V>::names[value.index()]);
    std::visit(
        [&](const auto& alternative) {
          using A = std::decay_t<decltype(alternative)>;
          OJson inner = Write<A>::write(alternative);
          if (inner.is_object())
            for (auto& [key, item] : inner.items()) out[key] = std::move(item);
        },
        value);
    return out;
  }
};

// A list of records as one array.
template <class T>
OJson write_all(const std::vector<T>& values) {
  return Write<std::vector<T>>::write(values);
}

}  // namespace velmora::json
