/*
 * Takes the newest rename batch out of a mutex-guarded history and reverses it on disk. A batch
 * made in Copy mode is undone by deleting its copies; for other modes the renamed files go back to
 * their old names in two moves through staging paths, so swaps and chains within the batch do not
 * collide. A pair that fails is listed in the result and does not stop the rest. The record leaves
 * the history before any file is touched and undo_last does not put it back.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "rename/journal.h"
#include "rename/manager.h"
#include "rename/plan.h"

namespace velmora::rename {
namespace {

// Points into record.applied, so the record must outlive it and its list must not change
// meanwhile.
struct Pending {
  std::size_t index;  // in the batch's order
  const RenameAppliedPair* pair;
};

RenameFailedItem failed_item(const RenameAppliedPair& pair, std::string error) {
  // Seen from the undo: the path the batch produced, then the path the undo restores to.
  return {pair.target, pair.source, std::move(error)};
}

void undo_copies(const RenameBatchRecord& record, RenameUndoResult& result) {
  for (std::size_t i = 0; i < record.applied.size(); ++i) {
    const auto& pair = record.applied[i];
    const auto now = identity_of(pair.target);
    // Such a pair lands in neither the restored nor the failed list.
    if (!now) continue;  // already gone: nothing to undo
    // The copies list may be shorter than applied: with 3 pairs and 2 identities the third has
    // none, counts as changed, and its file stays.
    const auto& written = i < record.copies.size() ? record.copies[i] : std::nullopt;
    // A copy the user has since edited or replaced is theirs now: it stays.
    if (!written || *written != *now) {
      result.failed.push_back(failed_item(pair, "cannot remove copied file: it was changed after the copy"));
      continue;
    }
    if (::unlink(pair.target.c_str()) != 0) {
      result.failed.push_back(failed_item(pair, "cannot remove copied file: " + os_error_text(errno)));
      continue;
    }
    result.restored.push_back({pair.target, pair.source});
  }
}

// Pairs whose renamed file can go back, newest first; the rest fail with the pre-check texts.
std::vector<Pending> precheck(const RenameBatchRecord& record, RenameUndoResult& result) {
  // A source path held by another target of this batch is no conflict yet, since that file may
  // move away too. After a swap of a and b both sources exist, and both pairs must still pass.
  KeySet batch_targets;
  for (const auto& p : record.applied) batch_targets.insert(path_key(p.target));
  std::vector<std::pair<std::size_t, std::string>> failures;
  std::vector<Pending> planned;
  // Failed pairs whose target is gone are not entered, because their name is free.
  KeySet staying;  // keys of renamed paths whose file stays where it is
  for (std::size_t i = record.applied.size(); i-- > 0;) {
    const auto& pair = record.applied[i];
    if (!is_regular_file(pair.target)) {
      failures.emplace_back(i, "renamed file no longer exists on disk");
      // Something that is not a regular file, such as a directory, still blocks the name.
      if (path_exists(pair.target)) staying.insert(path_key(pair.target));
    } else if (path_exists(pair.source) && !batch_targets.contains(path_key(pair.source))) {
      failures.emplace_back(i, "original path is now occupied by another file");
      staying.insert(path_key(pair.target));
    } else {
      planned.push_back({i, &pair});
    }
  }
  // A pair may go back onto a batch target only while that file moves away too; when it stays,
  // so does this one, and in turn any pair whose original name this one's file holds.
  std::unordered_map<std::string, std::size_t> by_source;
  // Shares the index k with planned, as the values of by_source do.
  std::vector<std::string> planned_targets;
  for (std::size_t k = 0; k < planned.size(); ++k) {
    by_source.emplace(path_key(planned[k].pair->source), k);
    planned_targets.push_back(path_key(planned[k].pair->target));
  }
  std::vector<bool> demoted(planned.size(), false);
  const auto own_key = [&](std::size_t k) -> const std::string& { return planned_targets[k]; };
  // Example: the batch renamed b to c, then a to b, and a is now taken by an outside file. The
  // file at b must stay, so the one at c cannot return to b and is demoted as well.
  for (auto k : blocked_chain(by_source, {staying.begin(), staying.end()}, own_key)) {
    demoted[k] = true;
    failures.emplace_back(planned[k].index, "original path is now occupied by another file");
  }
  // Failures come from two passes, so sorting by descending batch index brings them back to newest
  // first.
  std::stable_sort(failures.begin(), failures.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [i, text] : failures) result.failed.push_back(failed_item(record.applied[i], std::move(text)));
  std::vector<Pending> kept;
  for (std::size_t k = 0; k < planned.size(); ++k)
    if (!demoted[k]) kept.push_back(planned[k]);
  return kept;
}

// Moves every file to a staging path before any goes to its source. In a swap of a and b, moving b
// straight to a would meet the file still there.
void undo_inplace(const RenameBatchRecord& record, RenameUndoResult& result) {
  const auto planned = precheck(record, result);
  StagingJournals journals;
  // Built in the order of planned, so stagings[k] below belongs to planned[k]. The moves hold
  // addresses of strings inside the record.
  std::vector<StageMove> moves;
  for (const auto& p : planned) moves.push_back({&p.pair->target, &p.pair->source});
  auto stagings = journals.stage(moves);
  std::vector<std::pair<const RenameAppliedPair*, std::string>> staged;
  for (std::size_t k = 0; k < planned.size(); ++k) {
    auto& s = stagings[k];
    if (s.error != 0) {
      result.failed.push_back(failed_item(*planned[k].pair, "cannot stage undo: " + os_error_text(s.error)));
      continue;
    }
    staged.emplace_back(planned[k].pair, std::move(s.path));
  }
  at_stage_point(StagePoint::Staged);
  journals.commit();
  std::vector<RenameFailedItem> restore_failures;
  for (const auto& [pair, staging] : staged) {
    const int error = move_noreplace(staging, pair->source);
    if (error != 0) {
      // Tries to return the file to the name the batch gave it, so that it is not left at the
      // staging path. The error reported is that of the first move.
      move_noreplace(staging, pair->target);
      restore_failures.push_back(failed_item(*pair, "cannot restore original name: " + os_error_text(error)));
      continue;
    }
    result.restored.push_back({pair->target, pair->source});
    at_stage_point(StagePoint::Finalized);
  }
  result.failed.insert(result.failed.end(), restore_failures.begin(), restore_failures.end());
}

}  // namespace

std::size_t RenameManager::push_history(RenameBatchRecord record) {
  std::lock_guard lock(mutex_);
  // The key grows with each push, so later batches get higher keys.
  history_.put(++pushed_, std::move(record));
  return history_.size();
}

std::size_t RenameManager::history_count() const {
  std::lock_guard lock(mutex_);
  return history_.size();
}

// Finding and removing happen under one lock, so two undos at once cannot take the same batch.
std::optional<RenameBatchRecord> RenameManager::take_newest() {
  std::lock_guard lock(mutex_);
  auto newest = history_.take_newest();
  if (!newest) return std::nullopt;
  return std::move(newest->second);
}

Result<RenameUndoResult> RenameManager::undo_last() {
  auto record = take_newest();
  if (!record) return fail("no rename history to undo");
  RenameUndoResult result;
  result.batch_id = record->batch_id;
  result.mode = record->mode;
  if (record->mode == RenameOutputMode::Copy) undo_copies(*record, result);
  else undo_inplace(*record, result);
  // Counted after the file work, which runs without the history lock, so a batch pushed in the
  // meantime is included.
  result.remaining_undo_count = history_count();
  return result;
}

}  // namespace velmora::rename
