/*
 * Guards the prepared entries with one mutex and sees that their preview files leave the disk with
 * them. Lookups hand out copies, so callers work on an entry without the lock. Entries go in three
 * ways: pushed out by newer ones, whose hook deletes the files, dropped by a test on the key, or
 * emptied all at once. In the last two cases the files are deleted after the lock is released, so
 * slow disk work does not hold up lookups.
 */
#include "outline/manager.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace velmora::outline {
namespace {

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

void delete_previews(PreparedOutline& entry) {
  if (entry.fg_preview) remove_quietly(*entry.fg_preview);
  if (entry.sdf_preview) remove_quietly(*entry.sdf_preview);
}

}  // namespace

OutlineManager::OutlineManager()
    : cache_(kPreparedLimit, [](PreparedOutlineKey&, PreparedOutline& entry) { delete_previews(entry); }) {}

std::optional<PreparedOutline> OutlineManager::find_prepared(const PreparedOutlineKey& key) {
  std::lock_guard lock(cache_lock_);
  if (PreparedOutline* entry = cache_.find(key)) return *entry;
  return std::nullopt;
}

void OutlineManager::store_prepared(PreparedOutline entry) {
  std::lock_guard lock(cache_lock_);
  // A replaced entry's files stay on disk (and listed): the store's eviction hook must not see them.
  if (PreparedOutline* same = cache_.find(entry.key)) same->fg_preview.reset(), same->sdf_preview.reset();
  // Copied out first, because the entry is moved in the same call and still needs its own key.
  PreparedOutlineKey key = entry.key;
  cache_.put(std::move(key), std::move(entry));
}

void OutlineManager::record_preview_file(std::filesystem::path path) { previews_.record(std::move(path)); }

template <class Drop>
std::vector<std::filesystem::path> OutlineManager::remove_entries(const Drop& drop) {
  std::vector<std::filesystem::path> files;
  std::lock_guard lock(cache_lock_);
  // The removed entries' files are deleted by the caller, outside the lock, not by the eviction hook.
  cache_.for_each_mut([&](const PreparedOutlineKey& key, PreparedOutline& entry) {
    if (!drop(key)) return;
    if (entry.fg_preview) files.push_back(*std::exchange(entry.fg_preview, std::nullopt));
    if (entry.sdf_preview) files.push_back(*std::exchange(entry.sdf_preview, std::nullopt));
  });
  // The test runs twice per key, here and in the pass above, so it must give the same answer both
  // times.
  cache_.erase_if([&](const PreparedOutlineKey& key, const PreparedOutline&) { return drop(key); });
  return files;
}

// An empty list is not the same as no list: it matches no key and drops nothing, while no list
// clears everything.
void OutlineManager::clear_preview_files(const std::optional<std::vector<std::string>>& inputs) {
  if (inputs) {
    const auto files = remove_entries([&](const PreparedOutlineKey& key) {
      return std::any_of(inputs->begin(), inputs->end(),
                         [&](const std::string& input) { return same_input_path(key.input, input); });
    });
    for (const auto& file : files) remove_quietly(file);
    return;
  }
  {
    std::lock_guard lock(cache_lock_);
    // Emptied without the eviction hook: the listed files go below.
    while (cache_.take_newest()) {
    }
  }
  previews_.delete_all();
}

void OutlineManager::invalidate_auto_cutout_cache() {
  const auto files = remove_entries([](const PreparedOutlineKey& key) { return key.auto_cutout; });
  for (const auto& file : files) remove_quietly(file);
}

std::size_t OutlineManager::prepared_count() {
  std::lock_guard lock(cache_lock_);
  return cache_.size();
}

}  // namespace velmora::outline
