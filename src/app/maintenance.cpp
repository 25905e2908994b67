#include "app/maintenance.h"

#include <thread>

#include "app/app.h"
#include "app/startup.h"
#include "cutout/manager.h"
#include "eraser/manager.h"
#include "imaging/thumbnail.h"
#include "imaging/thumbnail_prune.h"
#include "mosaic/manager.h"
#include "removebg/manager.h"
#include "upscale/manager.h"

namespace velmora {

void evict_idle_sessions(App& app, std::chrono::steady_clock::duration limit) {
  // One manager at a time, so no two managers' locks are ever held together.
  app.manager<upscale::UpscaleManager>().evict_if_idle(limit);
  app.manager<removebg::RemoveBgManager>().evict_if_idle(limit);
  app.manager<cutout::CutoutManager>().evict_if_idle(limit);
  app.manager<eraser::EraserManager>().evict_if_idle(limit);
  app.manager<mosaic::FaceMosaicManager>().evict_if_idle(limit);
}

void start_maintenance(App& app) {
  try {
    // Without a cache directory there is nothing to prune in this run.
    if (auto cache = app.dirs().cache_dir()) {
      std::thread([dir = *cache / imaging::kThumbnailDirName] {
        imaging::imageio::prune_thumbnail_cache(dir, imaging::imageio::kThumbnailsKept);
      }).detach();
    }
    std::thread([&app] {
      for (;;) {
        std::this_thread::sleep_for(kIdleEvictionPeriod);
        evict_idle_sessions(app, kIdleLimit);
      }
    }).detach();
  } catch (...) {
    fatal("failed to spawn thread");
  }
}

}  // namespace velmora
