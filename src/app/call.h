#pragma once
// One command call as its body sees it: the application, the arguments object, the calling
// window, and the binding of arguments by key with the dispatcher's exact error texts.

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "core/json.h"
#include "core/json_read.h"
#include "core/result.h"

namespace velmora {

class App;
class Window;

class Call {
 public:
  Call(App& app, std::string command, Json args, Window* window, bool bytes_payload = false, std::uint64_t task_id = 0)
      : app_(&app),
        command_(std::move(command)),
        args_(std::move(args)),
        window_(window),
        bytes_payload_(bytes_payload),
        task_id_(task_id) {}

  App& app() const { return *app_; }
  const std::string& command() const { return command_; }
  const Json& args() const { return args_; }
  Window* window() const { return window_; }
  // The runtime's number of this call, given as calls arrive: a larger one was asked for later.
  std::uint64_t task_id() const { return task_id_; }

  // A required argument: absent → "command {} missing required key {}"; unreadable (null
  // included) → "invalid args `{}` for command `{}`: {}".
  template <class T>
  Result<T> arg(std::string_view key) const {
    if (bytes_payload_) return bytes_error(key);
    const Json* value = member(key);
    if (!value) return fail("command {} missing required key {}", command_, key);
    return wrap(key, json::read<T>(*value));
  }

  // Every argument of a declared record (`json::Record<A>`), key by key in declaration order, with
  // the texts of arg (required fields) and optional_arg (the others; absent or null keeps the
  // member's default). The same record describes the command (velmora-invoke --describe).
  template <json::IsRecord A>
  Result<A> args() const {
    A out{};
    std::optional<std::string> error;
    std::apply([&](const auto&... field) { (read_field(out, field, error), ...); }, json::Record<A>::fields);
    if (error) return fail(std::move(*error));
    return out;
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
  template <class T>
  struct IsOptional : std::false_type {};
  template <class T>
  struct IsOptional<std::optional<T>> : std::true_type {};

  template <class A, class F>
  void read_field(A& out, const F& field, std::optional<std::string>& error) const {
    if (error) return;
    using M = std::remove_cvref_t<decltype(out.*(field.member))>;
    if (field.required) {
      auto read = arg<M>(field.key);
      if (!read) error = std::move(read).error();
      else out.*(field.member) = std::move(*read);
    } else if constexpr (IsOptional<M>::value) {
      auto read = optional_arg<typename M::value_type>(field.key);
      if (!read) error = std::move(read).error();
      else out.*(field.member) = std::move(*read);
    } else {
      auto read = optional_arg<M>(field.key);
      if (!read) error = std::move(read).error();
      else if (*read) out.*(field.member) = std::move(**read);
    }
  }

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
  std::uint64_t task_id_;
};

// The arguments of a command that takes none.
struct NoArgs {};

}  // namespace velmora

namespace velmora::json {
template <>
struct Record<NoArgs> {
  static constexpr std::string_view expecting = "struct NoArgs";
  static constexpr std::tuple<> fields{};
};
}  // namespace velmora::json
