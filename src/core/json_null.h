#pragma once
// The answer of a command that answers nothing: JSON null, typed `null` for the interface.

#include <cstddef>
#include <string>

#include "core/json_typescript.h"
#include "core/json_write.h"

namespace velmora::json {

template <>
struct Write<std::nullptr_t> {
  static OJson write(std::nullptr_t) { return OJson(nullptr); }
};

template <Direction D>
struct TypeScript<std::nullptr_t, D> {
  static constexpr bool is_union = false;
  static std::string type(int) { return "null"; }
};

}  // namespace velmora::json
