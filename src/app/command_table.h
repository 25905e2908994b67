#pragma once

#include <span>
#include <string_view>

#include "app/call.h"
#include "core/json_shape.h"

namespace velmora {

enum class CommandMode { Sync, Async };

using CommandBody = Result<OJson> (*)(Call& call);
// The shape of a command's arguments (core/json_shape.h), for velmora-invoke --describe.
using ArgsShape = OJson (*)();

// A command's body with, when it reads a declared arguments record, that record's shape.
struct CommandBinding {
  constexpr CommandBinding(CommandBody body) : body(body) {}  // NOLINT: a plain body binds as itself
  constexpr CommandBinding(CommandBody body, ArgsShape shape) : body(body), shape(shape) {}
  CommandBody body;
  ArgsShape shape = nullptr;
};

struct CommandSpec {
  std::string_view name;
  CommandMode mode;
  CommandBinding binding;
};

namespace detail {

template <class A, Result<OJson> (*Body)(Call&, const A&)>
Result<OJson> call_with_args(Call& call) {
  auto args = call.args<A>();
  if (!args) return fail(std::move(args).error());
  return Body(call, *args);
}

template <class A>
OJson shape_of() {
  return json::shape<A>();
}

template <auto Body>
struct Bind;
template <class A, Result<OJson> (*Body)(Call&, const A&)>
struct Bind<Body> {
  static constexpr CommandBinding value{&call_with_args<A, Body>, &shape_of<A>};
};

}  // namespace detail

// Binds a body that takes its declared arguments record: `Result<OJson> f(Call&, const Args&)`.
// The record reads the arguments and describes them, so the description cannot drift.
template <auto Body>
inline constexpr CommandBinding bind = detail::Bind<Body>::value;

// The 106 commands of the system.
std::span<const CommandSpec> command_table();

// The table entry with exactly this name (byte for byte), or null.
const CommandSpec* find_command(std::string_view name);

}  // namespace velmora
