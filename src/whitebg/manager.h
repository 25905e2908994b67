#pragma once
// Shared state of the white-background tool: the prepared cut-outs (the slow model step, kept so
// an export finds what the preparation made), the preview files written so far, and the run slot
// that lets one batch run at a time with its cancel flag. Each behind its own lock, never two held
// together.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/bounded_store.h"
#include "core/preview_store.h"
#include "core/result.h"
#include "core/run_slot.h"
#include "imaging/image.h"
#include "imaging/source_format.h"
#include "models/model_caches.h"

namespace velmora::whitebg {

// One prepared image. The foreground is never changed once made, so copies share it.
struct PreparedAsset {
  std::string source_path;
  std::optional<std::filesystem::path> preview_path;
  std::optional<std::int64_t> modified_ns;  // none when the file's time could not be read
  std::shared_ptr<const imaging::RgbaImage> foreground;
  std::uint64_t bytes_in = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  bool auto_cutout = true;
  imaging::SourceFormat source_format = imaging::SourceFormat::Png;
};

class WhiteBgManager : public models::ModelCache {
 public:
  static constexpr std::size_t kCacheLimit = 16;

  // The entry for this path (compared by components) and flag, made newest, when its
  // modification time is still the one it was prepared with.
  std::optional<PreparedAsset> lookup(const std::string& source_path, std::optional<std::int64_t> modified_ns,
                                      bool auto_cutout);
  // Stores as newest in place of any entry of the same path and flag; when a 17th would be
  // stored, the oldest goes and its preview file is deleted.
  void store_prepared(PreparedAsset entry);
  void record_preview_file(std::filesystem::path path);
  // Deletes every preview file written so far and forgets the entries' preview paths (the
  // entries stay). Never fails.
  void clear_preview_files();

  // Drops the prepared cut-outs (their previews stay until the next clearing).
  // Never fails; delete_model calls it whichever model it deleted.
  void invalidate_cache();
  void invalidate() override { invalidate_cache(); }

  // "A white-background batch is already running" while one holds the slot.
  Result<RunGuard> begin_run() { return run_.claim("A white-background batch is already running"); }
  // True when a batch was running and has been told to stop.
  bool cancel() { return run_.cancel(); }

  std::size_t cached_count();

 private:
  struct Key {
    std::string path;  // path_key of the source path
    bool auto_cutout;
    bool operator==(const Key&) const = default;
  };

  std::mutex cache_mutex_;
  BoundedStore<Key, PreparedAsset> cache_{kCacheLimit};
  PreviewFiles previews_;
  RunSlot run_;
};

}  // namespace velmora::whitebg
