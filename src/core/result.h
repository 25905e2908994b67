#pragma once
// Every fallible step returns Result<T>: a value or the user-facing error text.

#include <expected>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace velmora {

template <class T>
using Result = std::expected<T, std::string>;

using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

template <class... Args>
std::unexpected<std::string> fail(fmt::format_string<Args...> pattern, Args&&... args) {
  return std::unexpected<std::string>(fmt::format(pattern, std::forward<Args>(args)...));
}

}  // namespace velmora

// Propagates the error of a Result, yielding its value otherwise (GNU statement expression).
#define TRY(...)                                                              \
  ({                                                                          \
    auto&& velmora_try_result_ = (__VA_ARGS__);                               \
    if (!velmora_try_result_) return ::velmora::fail(std::move(velmora_try_result_).error()); \
    std::move(velmora_try_result_).value();                                   \
  })
