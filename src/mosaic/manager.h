#pragma once
// Shared state of the face-mosaic tool: the detector's two sessions (built from the embedded
// models on first use, dropped when idle), a small cache of per-file detections, and the slot of
// the running detection batch, which a newer batch takes over by stopping the old one.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "core/bounded_store.h"
#include "core/result.h"
#include "core/run_slot.h"
#include "imaging/decode.h"
#include "models/cached_session.h"
#include "models/model_caches.h"
#include "mosaic/detector.h"
#include "mosaic/request.h"

namespace velmora::mosaic {

inline constexpr std::size_t kCacheCapacity = 256;

// A file read for detection: its detection from the cache, or its decoded image still to detect.
struct PendingDetection {
  std::string path;  // as the caller gave it
  bool high_recall = false;
  std::filesystem::path key;
  std::optional<std::int64_t> modified;
  std::variant<FaceDetectionResult, imaging::DecodedImage> found;
};

class FaceMosaicManager : public models::ModelCache {
 public:
  // `body(sessions)` under the session lock, the sessions built first when there are none; so
  // every detection of the process takes its turn. Answers the body's answer or the build's error.
  template <class Body>
  auto with_sessions(Body&& body) -> std::invoke_result_t<Body, DetectorSessions&> {
    return sessions_.use(models::SessionSource::embedded("face-detector"), std::forward<Body>(body));
  }

  // The faces of the file at `path`, from the cache while the file keeps its modification time.
  Result<FaceDetectionResult> detect_faces_for_path(const std::string& path, bool high_recall);
  // The same in two steps, for a batch that reads the next files while one is detected: the
  // cache's answer or the file read and decoded, then the detection (stored in the cache).
  Result<PendingDetection> read_for_detection(const std::string& path, bool high_recall);
  Result<FaceDetectionResult> finish_detection(PendingDetection pending);

  // A detection batch's guard; a batch still running is told to stop.
  RunGuard begin_detect_batch() { return detect_batch_.supersede(); }
  // True when a running detection batch was told to stop.
  bool cancel_detect() { return detect_batch_.cancel(); }
  // A mosaic batch's guard: a batch still running goes on out of reach of cancel.
  RunGuard begin_mosaic_batch() { return mosaic_batch_.begin(); }
  // True when a mosaic batch was running and has been told to stop.
  bool cancel_mosaic() { return mosaic_batch_.cancel(); }

  bool evict_if_idle(std::chrono::steady_clock::duration limit) override;

  std::uint64_t sessions_built() const { return sessions_.builds(); }

 private:
  struct CacheKey {
    std::filesystem::path path;  // compared component by component
    std::optional<std::int64_t> modified;
    bool high_recall = false;
    bool operator==(const CacheKey&) const = default;
  };

  models::CachedModel<DetectorSessions> sessions_{
      [](Ort::Env&, const models::SessionSource&) { return build_detector_sessions(); }};
  std::mutex cache_mutex_;
  BoundedStore<CacheKey, FaceDetectionResult> cache_{kCacheCapacity};
  RunSlot detect_batch_;
  FileBatchSlot mosaic_batch_;
};

}  // namespace velmora::mosaic
