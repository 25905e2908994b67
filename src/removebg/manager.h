#pragma once
// Shared state of background removal, the cutout service of the whole application: one cached
// inference session (rebuilt when the model file or its modification time changes), the instant
// it was last used, and the run slot that allows one batch at a time with that batch's flag.
// The session lock is held across a build and a whole inference, so every background-removal
// inference of the process, whichever tool asked, takes its turn on the one session.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/result.h"
#include "core/run_slot.h"
#include "imaging/image.h"
#include "models/cached_session.h"
#include "models/model_caches.h"

namespace velmora::removebg {

struct Cutout {
  imaging::RgbaImage image;  // the source's size, alpha from the model's mask
  std::string provider;
};

class RemoveBgManager : public models::ModelCache {
 public:
  RemoveBgManager();

  // The source cut out by the model at `model`.
  Result<Cutout> cutout_rgba(const std::filesystem::path& model, const imaging::RgbaImage& image);

  // "A background removal batch is already running" while one holds the slot.
  Result<RunGuard> begin_run();
  // True when a batch was running and has been told to stop.
  bool cancel() { return run_.cancel(); }

  void invalidate_session() { session_.invalidate(); }
  void invalidate() override { invalidate_session(); }
  bool evict_if_idle(std::chrono::steady_clock::duration limit) override;

  // Sessions built since start-up (for tests and benchmarks of reuse).
  std::uint64_t sessions_built() const { return session_.builds(); }

 private:
  models::CachedSession session_;
  RunSlot run_;
};

}  // namespace velmora::removebg
