#pragma once

#include <span>
#include <string_view>

#include "app/call.h"

namespace velmora {

enum class CommandMode { Sync, Async };

using CommandBody = Result<OJson> (*)(Call& call);

struct CommandSpec {
  std::string_view name;
  CommandMode mode;
  CommandBody body;
};

// The 106 commands of the system.
std::span<const CommandSpec> command_table();

// The table entry with exactly this name (byte for byte), or null.
const CommandSpec* find_command(std::string_view name);

}  // namespace velmora
