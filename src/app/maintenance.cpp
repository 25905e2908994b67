#include "app/maintenance.h"

#include <thread>

#include "app/app.h"
#include "app/startup.h"
#include "imaging/thumbnail.h"
#include "imaging/thumbnail_prune.h"
#include "models/model_caches.h"
#include "rename/journal.h"

namespace velmora {

void start_maintenance(App& app) {
  try {
    // Without a cache directory there is nothing to prune in this run.
    if (auto cache = app.dirs().cache_dir()) {
      std::thread([dir = *cache / imaging::kThumbnailDirName] {
        imaging::imageio::prune_thumbnail_cache(dir, imaging::imageio::kThumbnailsKept);
      }).detach();
    }
    // Files a rename batch left under staging names when its process died get their names back.
    std::thread([] { rename::recover_staged_files(); }).detach();
    std::thread([&app] {
      for (;;) {
        std::this_thread::sleep_for(kIdleEvictionPeriod);
        app.manager<models::ModelCacheRegistry>().evict_idle(kIdleLimit);
      }
    }).detach();
  } catch (...) {
    fatal("failed to spawn thread");
  }
}

}  // namespace velmora
