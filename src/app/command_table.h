#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/call.h"
#include "core/json_shape.h"
#include "core/json_typescript.h"

namespace velmora {

enum class CommandMode { Sync, Async };

using CommandBody = Result<OJson> (*)(Call& call);
// The shape of a command's arguments (core/json_shape.h), for velmora-invoke --describe.
using ArgsShape = OJson (*)();
// A TypeScript type generated from a declared record (core/json_typescript.h), at a nesting depth.
using TypeText = std::string (*)(int indent);

// A command's body with, when it reads a declared arguments record, that record's shape and type,
// and when it answers a declared record, the answer's type.
struct CommandBinding {
  constexpr CommandBinding(CommandBody body) : body(body) {}  // NOLINT: a plain body binds as itself
  constexpr CommandBinding(CommandBody body, ArgsShape shape, TypeText args_type, TypeText answer_type)
      : body(body), shape(shape), args_type(args_type), answer_type(answer_type) {}
  CommandBody body;
  ArgsShape shape = nullptr;
  TypeText args_type = nullptr;
  TypeText answer_type = nullptr;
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

// A typed body's answer, written by the answer record's own field table.
template <class A, class R, Result<R> (*Body)(Call&, const A&)>
Result<OJson> call_and_write(Call& call) {
  auto args = call.args<A>();
  if (!args) return fail(std::move(args).error());
  auto answer = Body(call, *args);
  if (!answer) return fail(std::move(answer).error());
  return json::write(*answer);
}

template <class A>
OJson shape_of() {
  return json::shape<A>();
}

template <class T, json::Direction D>
std::string type_of(int indent) {
  return json::typescript<T, D>(indent);
}

// Only typed bodies carry types: their argument records are the ones checked to have TypeScript.
template <auto Body>
struct Bind;
template <class A, class R, Result<R> (*Body)(Call&, const A&)>
struct Bind<Body> {
  static constexpr CommandBinding make() {
    if constexpr (std::is_same_v<R, OJson>) return {&call_with_args<A, Body>, &shape_of<A>, nullptr, nullptr};
    else
      return {&call_and_write<A, R, Body>, &shape_of<A>, &type_of<A, json::Direction::Read>,
              &type_of<R, json::Direction::Write>};
  }
  static constexpr CommandBinding value = make();
};

}  // namespace detail

// Binds a body that takes its declared arguments record: `Result<OJson> f(Call&, const Args&)`,
// or `Result<Answer> f(Call&, const Args&)` whose answer record the binder writes. The records
// read, write and describe the command, so neither description can drift.
template <auto Body>
inline constexpr CommandBinding bind = detail::Bind<Body>::value;

// The 106 commands of the system.
std::span<const CommandSpec> command_table();

// The table entry with exactly this name (byte for byte), or null.
const CommandSpec* find_command(std::string_view name);

}  // namespace velmora
