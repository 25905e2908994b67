#pragma once
// One command call as its body sees it: the application, the arguments object, the calling
// window, and the binding of arguments by key with the dispatcher's exact error texts.

#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/json.h"
#include "core/json_read.h"
#include "core/result.h"

namespace velmora {

class App;
class Window;

class Call {
 public:
  Call(App& app, std::string command, Json args, Window* window, bool bytes_payload = false)
      : app_(&app), command_(std::move(command)), args_(std::move(args)), window_(window),
        bytes_payload_(bytes_payload) {}

  App& app() const { return *app_; }
  const std::string& command() const { return command_; }
  const Json& args() const { return args_; }
  Window* window() const { return window_; }

  // A required argument: absent → "command {} missing required key {}"; unreadable (null
  // included) → "invalid args `{}` for command `{}`: {}".
  template <class T>
  Result<T> arg(std::string_view key) const {
    if (bytes_payload_) return bytes_error(key);
    const Json* value = member(key);
    if (!value) return fail("command {} missing required key {}", command_, key);
    return wrap(key, json::read<T>(*value));
  }

  // An optional argument: absent or null → none.
  template <class T>
  Result<std::optional<T>> optional_arg(std::string_view key) const {
    if (bytes_payload_) return bytes_error(key);
    const Json* value = member(key);
    if (!value || value->is_null()) return std::optional<T>{};
    auto read = wrap(key, json::read<T>(*value));
    if (!read) return fail(std::move(read).error());
    return std::optional<T>{std::move(*read)};
  }

 private:
  std::unexpected<std::string> bytes_error(std::string_view key) const {
    return fail("command {} expected a value for key {} but the IPC call used a bytes payload", command_, key);
  }

  const Json* member(std::string_view key) const {
    if (!args_.is_object()) return nullptr;
    auto it = args_.find(key);
    return it == args_.end() ? nullptr : &*it;
  }

  template <class T>
  Result<T> wrap(std::string_view key, Result<T> read) const {
    if (!read) return fail("invalid args `{}` for command `{}`: {}", key, command_, read.error());
    return read;
  }

  App* app_;
  std::string command_;
  Json args_;
  Window* window_;
  bool bytes_payload_;
};

// The answer of a command whose module this build does not have yet.
inline Result<OJson> unavailable(const Call& call) {
  return fail("{} is not available in this build", call.command());
}

}  // namespace velmora
