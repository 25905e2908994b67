#pragma once
// The commands as the table declares them: their names, and each one's argument shape, generated
// from the records that read its arguments.

#include <string_view>

#include "apps/velmora-invoke/modes.h"

namespace velmora::invoke {

// One line per command: name, mode, and whether this build has it.
int list_commands();

// The command's mode and argument shape as JSON; an unknown name is a usage error.
int describe_command(std::string_view name);

// A TypeScript module of the argument and answer types of every command that declares them.
int print_typescript();

}  // namespace velmora::invoke
