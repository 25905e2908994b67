#pragma once
// JSON types of the system: requests arrive as Json (keys unique and in ascending byte order,
// a repeated key keeping its last value); answers are written as OJson with keys in documented order.

#include <nlohmann/json.hpp>

namespace velmora {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

}  // namespace velmora
