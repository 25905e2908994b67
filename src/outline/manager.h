#pragma once
// Shared state of the outline tool, each part behind its own lock: the newest 16 prepared images
// (an evicted one takes its two preview files with it), the run slot of the one batch allowed at a
// time, and every preview file written, so the interface can have them all deleted.

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "core/bounded_store.h"
#include "core/preview_store.h"
#include "core/result.h"
#include "core/run_slot.h"
#include "models/model_caches.h"
#include "outline/prepared.h"

namespace velmora::outline {

inline constexpr std::size_t kPreparedLimit = 16;

class OutlineManager : public models::ModelCache {
 public:
  OutlineManager();

  // A copy of the entry under `key` (sharing its buffers), made the newest.
  std::optional<PreparedOutline> find_prepared(const PreparedOutlineKey& key);
  // Stores `entry` as the newest: one under the same key is replaced (its previews stay listed,
  // not deleted); past the limit the oldest goes with its preview files.
  void store_prepared(PreparedOutline entry);
  void record_preview_file(std::filesystem::path path);

  // With paths: drops the entries of those source images and deletes their previews. Without:
  // empties the cache and deletes every preview file recorded.
  void clear_preview_files(const std::optional<std::vector<std::string>>& inputs);
  // Drops the entries prepared with the automatic cut-out, deleting their previews. Never fails;
  // delete_model calls it whichever model it deleted.
  void invalidate_auto_cutout_cache();
  void invalidate() override { invalidate_auto_cutout_cache(); }

  // "A subject outline batch is already running" while one holds the slot.
  Result<RunGuard> begin_run() { return run_.claim("A subject outline batch is already running"); }
  bool cancel() { return run_.cancel(); }
  bool running() const { return run_.running(); }

  std::size_t prepared_count();

 private:
  template <class Drop>
  std::vector<std::filesystem::path> remove_entries(const Drop& drop);

  std::mutex cache_lock_;
  BoundedStore<PreparedOutlineKey, PreparedOutline> cache_;
  RunSlot run_;
  PreviewFiles previews_;
};

}  // namespace velmora::outline
