#pragma once

#include <span>
#include <string_view>
#include <type_traits>

#include "app/call.h"
#include "core/json_write.h"

namespace velmora {

enum class CommandMode { Sync, Async };

using CommandBody = Result<OJson> (*)(Call& call);

struct CommandSpec {
  std::string_view name;
  CommandMode mode;
  CommandBody body;
};

namespace detail {

// Only bodies that take their declared arguments record bind: `Result<OJson> f(Call&, const Args&)`,
// or `Result<Answer> f(Call&, const Args&)` whose answer record is written here.
template <auto Body>
struct Bind;
template <class A, class R, Result<R> (*Body)(Call&, const A&)>
struct Bind<Body> {
  static Result<OJson> run(Call& call) {
    auto args = call.args<A>();
    if (!args) return fail(std::move(args).error());
    if constexpr (std::is_same_v<R, OJson>) {
      return Body(call, *args);
    } else {
      auto answer = Body(call, *args);
      if (!answer) return fail(std::move(answer).error());
      return json::write(*answer);
    }
  }
};

}  // namespace detail

// Defines bound_NAME, the dispatcher's body of the command NAME: it reads the arguments through
// NAME's declared record (with the dispatcher's texts), calls NAME and writes its answer. Each
// tool binds its own commands in its commands.cpp, where their records' readers and writers are
// instantiated; velmora-invoke describes them from the same records (apps/velmora-invoke/describe).
#define VELMORA_BIND_COMMAND(name) \
  Result<OJson> bound_##name(Call& call) { return ::velmora::detail::Bind<&name>::run(call); }

// The 106 commands of the system, in the order of app/command_list.h.
std::span<const CommandSpec> command_table();

// The table entry with exactly this name (byte for byte), or null.
const CommandSpec* find_command(std::string_view name);

}  // namespace velmora
