/*
 * Runs a rename batch: an empty request returns at once, copy mode goes to execute_copy, and the
 * rest is renamed in place. In-place work first sorts entries into unchanged, failed and accepted,
 * then claims target names and settles conflicts, all before any file moves. The remaining files
 * go to staging names and from there to their targets. A failure in those last two phases affects
 * its own entry only, and what was applied is pushed to the history as one batch.
 */
#include <algorithm>
#include <unordered_map>

#include "rename/journal.h"
#include "rename/plan.h"
#include "rename/rename.h"

namespace velmora::rename {
namespace {

struct Planned {
  // Position in request.entries, used to get back to the source and the requested target after the
  // plan has been filtered.
  std::size_t index;
  std::string target;
  // Names are compared through path_key, never through the raw text.
  std::string target_key;
  std::string source_key;
};

RenameFailedItem failed_item(const RenameEntry& e, std::string_view error) {
  return {e.source, e.target, std::string(error)};
}

// Under "skip" an entry that stays where it is keeps its name occupied: an entry planned onto that
// name cannot go either, and so on along the chain.
void demote_onto_staying(std::vector<Planned>& plan, const std::vector<Planned>& staying,
                         std::vector<std::size_t>& conflicts) {
  std::unordered_map<std::string, std::size_t> by_target;
  for (std::size_t k = 0; k < plan.size(); ++k) by_target.emplace(plan[k].target_key, k);
  std::vector<std::string> keys;
  for (const auto& s : staying) keys.push_back(s.source_key);
  std::vector<bool> demoted(plan.size(), false);
  // With a→b and b→c where c is taken, b→c stays, so the search starts from key b. It finds a→b
  // planned onto b and demotes it, then looks for an entry planned onto a.
  for (auto k : blocked_chain(by_target, std::move(keys),
                              [&](std::size_t k) -> const std::string& { return plan[k].source_key; })) {
    demoted[k] = true;
    conflicts.push_back(plan[k].index);
  }
  std::vector<Planned> kept;
  for (std::size_t k = 0; k < plan.size(); ++k)
    if (!demoted[k]) kept.push_back(std::move(plan[k]));
  plan = std::move(kept);
  // Demoted entries were added at the end; sorting restores request order, so {1, 0} from the
  // example becomes {0, 1}.
  std::sort(conflicts.begin(), conflicts.end());
}

}  // namespace

RenameExecuteResult execute_batch(RenameManager& manager, const RenameExecuteRequest& request) {
  auto id = next_batch_id();
  // Still answers with a batch id and the current undo count, but leaves the history alone.
  if (request.entries.empty()) {
    RenameExecuteResult result;
    result.batch_id = std::move(id);
    result.mode = request.mode;
    result.undo_count = manager.history_count();
    return result;
  }
  if (request.mode == RenameOutputMode::Copy) return execute_copy(manager, std::move(id), request);
  return execute_inplace(manager, std::move(id), request);
}

RenameExecuteResult execute_inplace(RenameManager& manager, std::string batch_id, const RenameExecuteRequest& request) {
  RenameExecuteResult result;
  result.batch_id = std::move(batch_id);
  result.mode = RenameOutputMode::Inplace;
  const auto& entries = request.entries;
  const auto policy = request.conflict_policy;

  std::vector<Planned> accepted;
  // Keys of the names that are about to be vacated. In a swap of a and b both files exist, yet
  // both names are here, so neither blocks the other.
  KeySet moving;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    // An unchanged entry is not added to moving, so its name still counts as taken for the others.
    if (e.target == e.source) {
      result.skipped.push_back({e.source, e.target, "unchanged"});
    } else if (auto bad = validate_target_name(e.target)) {
      result.failed.push_back(failed_item(e, *bad));
    } else if (!is_regular_file(e.source)) {
      result.failed.push_back(failed_item(e, "source file does not exist"));
    } else {
      accepted.push_back({i, e.target, path_key(e.target), path_key(e.source)});
      moving.insert(accepted.back().source_key);
    }
  }
  // Under Abort one bad entry ends the batch while every file is still in place.
  if (policy == ConflictPolicy::Abort && !result.failed.empty()) {
    result.undo_count = manager.history_count();
    return result;
  }

  std::vector<const std::string*> targets;
  for (const auto& a : accepted) targets.push_back(&a.target);
  KeySet occupied = occupied_names(targets, moving);
  std::vector<Planned> plan;
  std::vector<Planned> conflicted;
  std::vector<std::size_t> conflicts;
  for (auto& a : accepted) {
    const Claim claim = claim_target(policy, a.target, a.target_key, occupied);
    if (claim == Claim::Go) plan.push_back(std::move(a));
    else if (claim == Claim::Exhausted) result.failed.push_back(failed_item(entries[a.index], kNoSuffixText));
    else {
      conflicts.push_back(a.index);
      conflicted.push_back(std::move(a));
    }
  }
  if (policy == ConflictPolicy::Abort && !conflicts.empty()) {
    for (auto i : conflicts) result.failed.push_back(failed_item(entries[i], kConflictText));
    result.undo_count = manager.history_count();
    return result;
  }
  // Must follow the claims: they treated every accepted source as leaving, which is no longer true
  // of the conflicted ones.
  if (policy == ConflictPolicy::Skip) demote_onto_staying(plan, conflicted, conflicts);
  for (auto i : conflicts) result.skipped.push_back({entries[i].source, entries[i].target, "conflict"});

  // Every file leaves its name before any takes a new one, so swaps and cycles need no order.
  StagingJournals journals;
  std::vector<StageMove> moves;
  for (const auto& p : plan) moves.push_back({&entries[p.index].source, &p.target});
  // The result is read by position: stagings[k] belongs to plan[k].
  auto stagings = journals.stage(moves);
  std::vector<std::pair<const Planned*, std::string>> staged;
  for (std::size_t k = 0; k < plan.size(); ++k) {
    auto& s = stagings[k];
    if (s.error != 0) {
      result.failed.push_back(failed_item(entries[plan[k].index], "cannot stage rename: " + os_error_text(s.error)));
      continue;
    }
    // Points into plan, which must not grow or be reordered from here on.
    staged.emplace_back(&plan[k], std::move(s.path));
  }
  at_stage_point(StagePoint::Staged);
  journals.commit();
  std::vector<RenameFailedItem> final_failures;
  for (const auto& [p, staging] : staged) {
    const auto& source = entries[p->index].source;
    // The result is not needed: if the folder is missing, the move below fails and its error is
    // reported.
    make_folders(folder_of(p->target));
    const int error = move_noreplace(staging, p->target);
    if (error != 0) {
      // The file is sent back towards its old name and the loop goes on, so renames already
      // finalised stand.
      move_noreplace(staging, source);
      final_failures.push_back(failed_item(entries[p->index], "cannot finalize rename: " + os_error_text(error)));
      continue;
    }
    result.applied.push_back({source, p->target});
    at_stage_point(StagePoint::Finalized);
  }
  result.failed.insert(result.failed.end(), final_failures.begin(), final_failures.end());

  // A partly successful batch enters the history with its applied entries alone; the identity list
  // stays empty, as only copies fill it.
  if (result.applied.empty()) result.undo_count = manager.history_count();
  else result.undo_count = manager.push_history({result.batch_id, result.applied, RenameOutputMode::Inplace, {}});
  return result;
}

}  // namespace velmora::rename
