#pragma once
// Shared state of background removal, the cutout service of the whole application: one cached
// inference session (rebuilt when the model file or its modification time changes), the instant
// it was last used, and the run slot that allows one batch at a time with that batch's flag.
// The session lock is held across a build and a whole inference, so every background-removal
// inference of the process, whichever tool asked, takes its turn on the one session.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "core/cancel.h"
#include "core/result.h"
#include "imaging/image.h"
#include "models/model_caches.h"
#include "models/session.h"

namespace velmora::removebg {

struct Cutout {
  imaging::RgbaImage image;  // the source's size, alpha from the model's mask
  std::string provider;
};

class RemoveBgManager;

// Holds the run slot; dropping it empties the slot.
class RemoveBgRunGuard {
 public:
  RemoveBgRunGuard(RemoveBgManager& manager, CancelFlag flag) : manager_(&manager), flag_(std::move(flag)) {}
  RemoveBgRunGuard(RemoveBgRunGuard&& other) noexcept
      : manager_(std::exchange(other.manager_, nullptr)), flag_(std::move(other.flag_)) {}
  RemoveBgRunGuard& operator=(RemoveBgRunGuard&&) = delete;
  ~RemoveBgRunGuard();
  const CancelFlag& flag() const { return flag_; }

 private:
  RemoveBgManager* manager_;
  CancelFlag flag_;
};

class RemoveBgManager : public models::ModelCache {
 public:
  // The source cut out by the model at `model`. `cache_dir` (a compiled-model cache) is accepted
  // from callers and not used here.
  Result<Cutout> cutout_rgba(const std::filesystem::path& model, const std::optional<std::filesystem::path>& cache_dir,
                             const imaging::RgbaImage& image);

  // "A background removal batch is already running" while one holds the slot.
  Result<RemoveBgRunGuard> begin_run();
  // True when a batch was running and has been told to stop.
  bool cancel();

  void invalidate_session();
  void invalidate() override { invalidate_session(); }
  bool evict_if_idle(std::chrono::steady_clock::duration limit) override;

  // Sessions built since start-up (for tests and benchmarks of reuse).
  std::uint64_t sessions_built() const;

 private:
  friend class RemoveBgRunGuard;
  struct Cached {
    std::filesystem::path model;
    models::InferenceSession session;
    std::optional<std::int64_t> modified_ns;
    std::string provider;
  };

  void touch();

  mutable std::mutex session_mutex_;
  std::optional<Cached> session_;
  std::uint64_t builds_ = 0;
  std::mutex use_mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_use_;
  std::mutex run_mutex_;
  CancelFlag run_;
};

}  // namespace velmora::removebg
