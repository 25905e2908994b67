// The table of the 106 commands: name, mode and body, made from app/command_list.h. Names are
// matched by length first and then in whole machine words, without hashing or allocation
// (command_lookup.cpp).

#include "app/command_table.h"

#include "app/command_list.h"

// Each body is defined by VELMORA_BIND_COMMAND in its tool's commands.cpp.
#define VELMORA_DECLARE_BODY(ns, name, mode) \
  namespace ns {                             \
  Result<OJson> bound_##name(Call& call);    \
  }
VELMORA_COMMANDS(VELMORA_DECLARE_BODY)
#undef VELMORA_DECLARE_BODY

namespace velmora {

namespace {

#define VELMORA_TABLE_ENTRY(ns, name, mode) {#name, CommandMode::mode, &ns::bound_##name},
constexpr CommandSpec kCommands[] = {VELMORA_COMMANDS(VELMORA_TABLE_ENTRY)};
#undef VELMORA_TABLE_ENTRY

}  // namespace

std::span<const CommandSpec> command_table() { return kCommands; }

}  // namespace velmora
