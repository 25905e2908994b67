#pragma once
// What velmora-invoke tells of a command (--list, --describe, --typescript): the shape of its
// arguments record and the TypeScript types of its arguments and answer. Only the runner carries
// these: the window and the library instantiate no describer. Each file beside this one describes
// one tool's commands.

#include <string>
#include <type_traits>

#include "app/command_table.h"
#include "core/json_shape.h"
#include "core/json_typescript.h"

namespace velmora::invoke {

// The shape of a command's arguments (core/json_shape.h).
using ArgsShape = OJson (*)();
// A TypeScript type generated from a declared record (core/json_typescript.h), at a nesting depth.
using TypeText = std::string (*)(int indent);

struct CommandDescription {
  ArgsShape shape = nullptr;
  TypeText args_type = nullptr;
  TypeText answer_type = nullptr;
};

namespace detail {

template <class A>
OJson shape_of() {
  return json::shape<A>();
}

template <class T, json::Direction D>
std::string type_of(int indent) {
  return json::typescript<T, D>(indent);
}

// Every body's arguments carry their type; its answer only when it is a declared record.
template <auto Body>
struct Describe;
template <class A, class R, Result<R> (*Body)(Call&, const A&)>
struct Describe<Body> {
  static constexpr CommandDescription make() {
    if constexpr (std::is_same_v<R, OJson>) return {&shape_of<A>, &type_of<A, json::Direction::Read>, nullptr};
    else return {&shape_of<A>, &type_of<A, json::Direction::Read>, &type_of<R, json::Direction::Write>};
  }
};

}  // namespace detail

// The description of a command of the dispatcher's table; null for one outside it (the test
// commands).
const CommandDescription* description_of(const CommandSpec& spec);

}  // namespace velmora::invoke

// Defines described_NAME from the records of the command NAME's body.
#define VELMORA_DESCRIBE_COMMAND(name)                                 \
  extern const ::velmora::invoke::CommandDescription described_##name; \
  const ::velmora::invoke::CommandDescription described_##name = ::velmora::invoke::detail::Describe<&name>::make();
