#pragma once
// Shared state of the rename tool: the in-memory history of the batches that changed files,
// newest last, of which undo reverses the newest.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/bounded_store.h"
#include "core/result.h"
#include "rename/paths.h"
#include "rename/request.h"

namespace velmora::rename {

struct RenameBatchRecord {
  std::string batch_id;
  std::vector<RenameAppliedPair> applied;
  RenameOutputMode mode = RenameOutputMode::Inplace;
  // Copy batches: the identity of each copy as written, parallel to `applied`.
  std::vector<std::optional<FileIdentity>> copies;
};

inline constexpr std::size_t kHistoryLimit = 30;

class RenameManager {
 public:
  // Appends, keeps the newest 30 and answers how many are held.
  std::size_t push_history(RenameBatchRecord record);
  std::size_t history_count() const;
  // Takes out the newest record (never put back), or none when the history is empty.
  std::optional<RenameBatchRecord> take_newest();
  // Reverses the newest batch: "no rename history to undo" when there is none.
  Result<RenameUndoResult> undo_last();

 private:
  mutable std::mutex mutex_;
  std::uint64_t pushed_ = 0;  // the key of the newest record: records are kept in the order pushed
  BoundedStore<std::uint64_t, RenameBatchRecord> history_{kHistoryLimit};
};

}  // namespace velmora::rename
