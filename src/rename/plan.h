#pragma once
// The planning steps that renaming in place and copying share: the names already taken in the
// target folders, and the conflict policies.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "rename/paths.h"
#include "rename/request.h"

namespace velmora::rename {

// The keys of every entry of each distinct folder of the targets (each listed once), less the
// keys in `leaving`. A folder that cannot be listed adds nothing.
KeySet occupied_names(const std::vector<const std::string*>& targets, const KeySet& leaving);

enum class Claim { Go, Conflict, Exhausted };

// Applies the policy to one target: Go (the target and key possibly suffixed, and now taken),
// Conflict, or Exhausted when no suffixed name is free.
Claim claim_target(ConflictPolicy policy, std::string& target, std::string& key, KeySet& occupied);

inline constexpr std::string_view kConflictText = "target file already exists or duplicates another item";
inline constexpr std::string_view kNoSuffixText = "cannot find an available target filename";

// A chain of names that stay taken: each key in `staying` blocks the item that was to take that
// name (`taker_of`), whose own name (`own_key`) then stays taken in turn. Answers the blocked items.
std::vector<std::size_t> blocked_chain(const std::unordered_map<std::string, std::size_t>& taker_of,
                                       std::vector<std::string> staying,
                                       const std::function<const std::string&(std::size_t)>& own_key);

// "rename-{n}", n counting every execute request of the process from 1.
std::string next_batch_id();

// Creates the folder with every missing parent: 0, or the error number.
int make_folders(const std::string& folder);

}  // namespace velmora::rename
