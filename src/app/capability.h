#pragma once
// The capability: which of the shell's own commands the interface may call, for which window.
// It is compiled in from config/capability.json. Application commands need no entry; content the
// application does not serve itself gets nothing at all.

#include <set>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmora {

struct Capability {
  std::string identifier;
  std::set<std::string, std::less<>> windows;
  std::set<std::string, std::less<>> commands;
};

Result<Capability> read_capability(std::string_view document);

// The compiled-in capability (read once; a broken document stops start-up).
const Capability& shell_capability();

// Why a shell command from a page is refused, or nothing when it may run.
Status check_shell_command(const Capability& capability, std::string_view window_label, bool from_app_content,
                           std::string_view command);

}  // namespace velmora
