#pragma once
// Shared state of the face-mosaic tool: the detector's two sessions (built from the embedded
// models on first use, dropped when idle), the instant of the latest detection, a small cache of
// per-file detections, and the slot of the running detection batch, which a newer batch takes
// over by stopping the old one.

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "core/result.h"
#include "core/run_slot.h"
#include "models/model_caches.h"
#include "mosaic/detector.h"
#include "mosaic/request.h"

namespace velmora::mosaic {

inline constexpr std::size_t kCacheCapacity = 256;

class FaceMosaicManager : public models::ModelCache {
 public:
  // `body(sessions)` under the session lock, the sessions built first when there are none; so
  // every detection of the process takes its turn. Answers the body's answer or the build's error.
  template <class Body>
  auto with_sessions(Body&& body) -> std::invoke_result_t<Body, DetectorSessions&> {
    touch();
    std::lock_guard lock(session_mutex_);
    if (!sessions_) {
      auto built = build_detector_sessions();
      if (!built) return std::unexpected(std::move(built).error());
      sessions_.emplace(std::move(*built));
      ++builds_;
    }
    return body(*sessions_);
  }

  // The faces of the file at `path`, from the cache while the file keeps its modification time.
  Result<FaceDetectionResult> detect_faces_for_path(const std::string& path, bool high_recall);

  // A detection batch's guard; a batch still running is told to stop.
  RunGuard begin_detect_batch() { return detect_batch_.supersede(); }
  // True when a running detection batch was told to stop.
  bool cancel_detect() { return detect_batch_.cancel(); }
  // A mosaic batch's guard: a batch still running goes on out of reach of cancel.
  RunGuard begin_mosaic_batch() { return mosaic_batch_.begin(); }
  // True when a mosaic batch was running and has been told to stop.
  bool cancel_mosaic() { return mosaic_batch_.cancel(); }

  bool evict_if_idle(std::chrono::steady_clock::duration limit) override;

  std::uint64_t sessions_built() const;

 private:
  struct CacheEntry {
    std::filesystem::path path;
    std::optional<std::int64_t> modified;
    bool high_recall = false;
    FaceDetectionResult result;
  };

  void touch();
  std::optional<FaceDetectionResult> lookup(const std::filesystem::path& path, std::optional<std::int64_t> modified,
                                            bool high_recall);
  void store(CacheEntry entry);

  mutable std::mutex session_mutex_;
  std::optional<DetectorSessions> sessions_;
  std::uint64_t builds_ = 0;
  std::mutex use_mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_use_;
  std::mutex cache_mutex_;
  std::deque<CacheEntry> cache_;
  RunSlot detect_batch_;
  FileBatchSlot mosaic_batch_;
};

}  // namespace velmora::mosaic
