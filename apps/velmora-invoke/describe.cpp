/*
 * Prints the command table for people and scripts: one aligned text line per command, or a single
 * command's mode and argument shape as indented JSON. Both work from the table's specs alone and
 * run no command.
 */
#include "apps/velmora-invoke/describe.h"

#include <cstdio>

#include "app/command_table.h"

namespace velmora::invoke {

namespace {

std::string_view mode_word(CommandMode mode) { return mode == CommandMode::Sync ? "sync" : "async"; }

void print_line(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int list_commands() {
  for (const CommandSpec& spec : command_table()) {
    std::string line(spec.name);
    // Pads the name to 32 columns: gif_probe, 9 characters long, gets 23 spaces. A name of 32 or
    // more still gets one, which keeps it apart from the mode.
    line.append(line.size() < 32 ? 32 - line.size() : 1, ' ');
    line += mode_word(spec.mode);
    if (!spec.binding.shape) line += "  (not available in this build)";
    print_line(line);
  }
  return kExitOk;
}

int describe_command(std::string_view name) {
  const CommandSpec* spec = find_command(name);
  if (!spec) {
    std::fprintf(stderr, "velmora-invoke: no command named %.*s (velmora-invoke --list shows them)\n",
                 static_cast<int>(name.size()), name.data());
    return kExitUsage;
  }
  OJson out = OJson::object();
  out["command"] = spec->name;
  out["mode"] = mode_word(spec->mode);
  out["available"] = spec->binding.shape != nullptr;
  // Keys ending in "?" may be left out (or null); the rest are required.
  out["args"] = spec->binding.shape ? spec->binding.shape() : OJson(nullptr);
  print_line(out.dump(2));
  return kExitOk;
}

}  // namespace velmora::invoke
