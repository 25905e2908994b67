#pragma once
// The planning steps that renaming in place and copying share: the names already taken in the
// target folders, and the conflict policies.

#include <string>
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

// "rename-{n}", n counting every execute request of the process from 1.
std::string next_batch_id();

// Creates the folder with every missing parent: 0, or the error number.
int make_folders(const std::string& folder);

}  // namespace velmora::rename
