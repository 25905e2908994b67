// The descriptions of the 106 commands, in the order of the dispatcher's table: both are made
// from app/command_list.h.

#include "app/command_list.h"
#include "apps/velmora-invoke/describe/description.h"

#define VELMORA_DECLARE_DESCRIPTION(ns, name, mode)                    \
  namespace ns {                                                       \
  extern const ::velmora::invoke::CommandDescription described_##name; \
  }
VELMORA_COMMANDS(VELMORA_DECLARE_DESCRIPTION)
#undef VELMORA_DECLARE_DESCRIPTION

namespace velmora::invoke {

namespace {

#define VELMORA_DESCRIPTION_ENTRY(ns, name, mode) &ns::described_##name,
const CommandDescription* const kDescriptions[] = {VELMORA_COMMANDS(VELMORA_DESCRIPTION_ENTRY)};
#undef VELMORA_DESCRIPTION_ENTRY

}  // namespace

const CommandDescription* description_of(const CommandSpec& spec) {
  const auto table = command_table();
  static_assert(std::size(kDescriptions) == 106);
  if (&spec < table.data() || &spec >= table.data() + table.size()) return nullptr;
  return kDescriptions[&spec - table.data()];
}

}  // namespace velmora::invoke
