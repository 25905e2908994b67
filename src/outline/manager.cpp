#include "outline/manager.h"

#include <algorithm>
#include <system_error>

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
  PreparedOutlineKey key = entry.key;
  cache_.put(std::move(key), std::move(entry));
}

void OutlineManager::record_preview_file(std::filesystem::path path) {
  std::lock_guard lock(previews_lock_);
  previews_.push_back(std::move(path));
}

template <class Drop>
std::vector<std::filesystem::path> OutlineManager::remove_entries(const Drop& drop) {
  std::vector<std::filesystem::path> files;
  std::lock_guard lock(cache_lock_);
  std::vector<std::pair<PreparedOutlineKey, PreparedOutline>> kept;  // newest first
  while (auto entry = cache_.take_newest()) {
    if (!drop(entry->first)) {
      kept.push_back(std::move(*entry));
      continue;
    }
    if (entry->second.fg_preview) files.push_back(*entry->second.fg_preview);
    if (entry->second.sdf_preview) files.push_back(*entry->second.sdf_preview);
  }
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) cache_.put(std::move(it->first), std::move(it->second));
  return files;
}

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
    while (cache_.take_newest()) {
    }
  }
  std::lock_guard lock(previews_lock_);
  for (const auto& file : previews_) remove_quietly(file);
  previews_.clear();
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
