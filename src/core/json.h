#pragma once
// JSON types of the system: requests arrive as Json (keys unique and in ascending byte order,
// a repeated key keeping its last value); answers are written as OJson with keys in documented order.

#include <optional>

#include <nlohmann/json.hpp>

namespace velmora {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

// An optional value as an answer writes it: the value, or null.
template <class T>
OJson or_null(const std::optional<T>& value) {
  return value ? OJson(*value) : OJson(nullptr);
}

}  // namespace velmora
