#pragma once
// The item error of a listed file whose path is not valid UTF-8: shown with U+FFFD it would name
// a file that does not exist. Written in place (`flat`), so items without one keep their keys.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/json_write.h"
#include "core/text.h"

namespace velmora {

struct ListedNameError {
  std::string error;
};

inline std::optional<ListedNameError> listed_name_error(std::string_view path) {
  if (text::is_valid_utf8(path)) return std::nullopt;
  return ListedNameError{"file name is not valid UTF-8"};
}

}  // namespace velmora

namespace velmora::json {
template <>
struct Record<ListedNameError> {
  static constexpr auto fields = std::tuple{field("error", &ListedNameError::error)};
};
}  // namespace velmora::json
