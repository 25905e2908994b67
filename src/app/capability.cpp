/*
 * Reads a capability document into sets and answers whether a page may call a shell command. The
 * compiled-in document is read on the first use of shell_capability, and later calls share that
 * one object.
 */
#include "app/capability.h"

#include <stdexcept>

#include "core/json_read.h"
#include "embedded/shell_capability.h"

namespace velmora {

Result<Capability> read_capability(std::string_view document) {
  auto parsed = TRY(json::parse_document(document));
  Capability capability;
  capability.identifier = TRY(json::read<std::string>(parsed.value("identifier", Json())));
  // A missing key is read as null, so it meets the same json::read check as a malformed list.
  for (auto& w : TRY(json::read<std::vector<std::string>>(parsed.value("windows", Json()))))
    capability.windows.insert(std::move(w));
  for (auto& c : TRY(json::read<std::vector<std::string>>(parsed.value("commands", Json()))))
    capability.commands.insert(std::move(c));
  return capability;
}

const Capability& shell_capability() {
  static const Capability capability = [] {
    auto read = read_capability(embedded::shell_capability());
    // A throw leaves the static unset, so a later call would read the document again.
    if (!read) throw std::runtime_error("invalid capability: " + read.error());
    return std::move(*read);
  }();
  return capability;
}

Status check_shell_command(const Capability& capability, std::string_view window_label, bool from_app_content,
                           std::string_view command) {
  if (!from_app_content) return fail("shell command {} is not allowed for this page", command);
  // The two sets are independent: each listed window may call each listed command.
  if (!capability.windows.contains(window_label) || !capability.commands.contains(command))
    return fail("shell command {} is not allowed for window {}", command, window_label);
  return {};
}

}  // namespace velmora
