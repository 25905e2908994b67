/*
 * Serves the prepared cut-outs from a bounded store ordered newest first, where an entry counts as
 * a hit only if its path, cut-out flag and modification time all match. A caller tries lookup
 * first, does the slow work with no lock held, then stores the result. Storing and clearing also
 * keep the preview files on disk in step with the entries.
 */
#include "whitebg/manager.h"

#include <system_error>

#include "core/paths.h"

namespace velmora::whitebg {

std::optional<PreparedAsset> WhiteBgManager::lookup(const std::string& source_path,
                                                    std::optional<std::int64_t> modified_ns, bool auto_cutout) {
  std::lock_guard lock(cache_mutex_);
  const Key key{path_key(source_path), auto_cutout};
  const PreparedAsset* fresh =
      cache_.find_if([&](const Key& k, const PreparedAsset& v) { return k == key && v.modified_ns == modified_ns; });
  if (!fresh) return std::nullopt;
  return *fresh;
}

void WhiteBgManager::store_prepared(PreparedAsset entry) {
  std::optional<std::filesystem::path> evicted_preview;
  {
    // This inner scope releases the lock before the file removal below, so a slow disk does not
    // hold up lookups.
    std::lock_guard lock(cache_mutex_);
    const Key key{path_key(entry.source_path), entry.auto_cutout};
    bool present = false;
    const PreparedAsset* oldest = nullptr;
    cache_.for_each([&](const Key& k, const PreparedAsset& v) {
      present = present || k == key;
      oldest = &v;  // visited newest first: the last one is the oldest
    });
    // Replacing an existing key in a full store evicts nothing. The path must be copied before
    // put, which drops the entry that oldest points to.
    if (!present && cache_.size() >= cache_.limit() && oldest) evicted_preview = oldest->preview_path;
    cache_.put(key, std::move(entry));
  }
  if (evicted_preview) {
    std::error_code ignored;
    std::filesystem::remove(*evicted_preview, ignored);
  }
}

void WhiteBgManager::record_preview_file(std::filesystem::path path) { previews_.record(std::move(path)); }

void WhiteBgManager::clear_preview_files() {
  previews_.delete_all();
  std::lock_guard lock(cache_mutex_);
  cache_.for_each_mut([](const Key&, PreparedAsset& entry) { entry.preview_path.reset(); });
}

void WhiteBgManager::invalidate_cache() {
  std::lock_guard lock(cache_mutex_);
  cache_.clear();
}

std::size_t WhiteBgManager::cached_count() {
  std::lock_guard lock(cache_mutex_);
  return cache_.size();
}

}  // namespace velmora::whitebg
