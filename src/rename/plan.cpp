/*
 * Keeps one set of taken names for a whole plan. The keys found in the target folders go in first,
 * less those the batch itself moves away, and each target then claims its own key in the same set.
 * An item therefore collides with an earlier item just as it does with a file on disk. When a name
 * turns out to stay taken, the chain of items waiting for it is followed back.
 */
#include "rename/plan.h"

#include <dirent.h>

#include <atomic>
#include <filesystem>
#include <unordered_set>

namespace velmora::rename {
namespace {

std::atomic<std::uint64_t> batch_counter{1};

void add_folder_names(const std::string& folder, const KeySet& leaving, KeySet& out) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const std::string base = path_key(folder);
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // The folder's key is already lower-cased; only the name needs the mapping.
    auto key = path_key(join_path(base, name));
    // A name the batch moves away counts as free, which lets a plan swap names or shift a numbered
    // series by one.
    if (!leaving.contains(key)) out.insert(std::move(key));
  }
  ::closedir(dir);
}

}  // namespace

KeySet occupied_names(const std::vector<const std::string*>& targets, const KeySet& leaving) {
  KeySet out;
  std::unordered_set<std::string> listed;
  for (const std::string* target : targets) {
    const auto folder = normal_path(folder_of(*target));
    // Compared as normal paths, not keys: folders that differ only in case may be two folders, and
    // both are listed.
    if (!listed.insert(folder).second) continue;
    add_folder_names(folder, leaving, out);
  }
  return out;
}

Claim claim_target(ConflictPolicy policy, std::string& target, std::string& key, KeySet& occupied) {
  // The insert is test and claim in one, so `key` must be the key of `target` on entry.
  if (occupied.insert(key).second) return Claim::Go;
  if (policy != ConflictPolicy::AutoSuffix) return Claim::Conflict;
  auto suffixed = auto_suffix_target(target, occupied);
  // Getting the target itself back is the sign that no suffix was free.
  if (suffixed == target) return Claim::Exhausted;
  target = std::move(suffixed);
  key = path_key(target);
  occupied.insert(key);
  return Claim::Go;
}

// With item 0 taking a to b and item 1 taking b to c, a staying c blocks 1, so b stays and blocks
// 0: the answer is 1, 0. `seen` ends the walk when the names form a ring.
std::vector<std::size_t> blocked_chain(const std::unordered_map<std::string, std::size_t>& taker_of,
                                       std::vector<std::string> staying,
                                       const std::function<const std::string&(std::size_t)>& own_key) {
  std::vector<std::size_t> blocked;
  std::unordered_set<std::size_t> seen;
  while (!staying.empty()) {
    const auto key = std::move(staying.back());
    staying.pop_back();
    const auto it = taker_of.find(key);
    if (it == taker_of.end() || !seen.insert(it->second).second) continue;
    blocked.push_back(it->second);
    staying.push_back(own_key(it->second));
  }
  return blocked;
}

// fetch_add gives the value before the increment, so the first id is "rename-1", and threads
// calling at once get different ids.
std::string next_batch_id() { return "rename-" + std::to_string(batch_counter.fetch_add(1)); }

int make_folders(const std::string& folder) {
  // An empty folder means the current one, which needs no creating.
  if (folder.empty()) return 0;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return ec ? ec.value() : 0;
}

}  // namespace velmora::rename
