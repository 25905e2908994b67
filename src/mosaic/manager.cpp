/*
 * Finds the faces for a path in two steps: read_for_detection answers from the cache or decodes
 * the image, and finish_detection passes a cached answer on or runs the detector and stores its
 * result. Both use one cache guarded by cache_mutex_, which is not held while decoding or
 * detecting, so two callers asking for the same new image may both do the work.
 */
#include "mosaic/manager.h"

#include "core/file_time.h"
#include "core/paths.h"
#include "imaging/model_source.h"
#include "mosaic/detect.h"

namespace velmora::mosaic {

Result<PendingDetection> FaceMosaicManager::read_for_detection(const std::string& path, bool high_recall) {
  // The time is taken before the file is read: if the file changes in between, the entry is stored
  // under the older time and a lookup with the newer one misses it.
  PendingDetection pending{path, high_recall, std::filesystem::path(path).lexically_normal(),
                           modified_ns(std::filesystem::path(path)), FaceDetectionResult{}};
  {
    std::lock_guard lock(cache_mutex_);
    if (const FaceDetectionResult* hit = cache_.find({pending.key, pending.modified, high_recall})) {
      FaceDetectionResult result = *hit;
      result.cached = true;
      pending.found = std::move(result);
      return pending;
    }
  }
  pending.found = TRY(imaging::read_model_source(resolve_path(path))).decoded;
  return pending;
}

Result<FaceDetectionResult> FaceMosaicManager::finish_detection(PendingDetection pending) {
  if (auto* hit = std::get_if<FaceDetectionResult>(&pending.found)) return std::move(*hit);
  imaging::DecodedImage decoded = std::get<imaging::DecodedImage>(std::move(pending.found));
  const auto& rgba = decoded.rgba;
  // Timed from here, so reading and decoding are not part of elapsed_ms.
  const auto start = std::chrono::steady_clock::now();
  auto faces = TRY(detect_faces_rgba(*this, rgba, pending.high_recall));
  FaceDetectionResult result;
  result.path = pending.path;
  result.width = rgba.width, result.height = rgba.height;
  result.faces = std::move(faces);
  result.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  std::lock_guard lock(cache_mutex_);
  cache_.put({std::move(pending.key), pending.modified, pending.high_recall}, result);
  return result;
}

Result<FaceDetectionResult> FaceMosaicManager::detect_faces_for_path(const std::string& path, bool high_recall) {
  return finish_detection(TRY(read_for_detection(path, high_recall)));
}

bool FaceMosaicManager::evict_if_idle(std::chrono::steady_clock::duration limit) {
  return sessions_.evict_if_idle(limit, detect_batch_.running());
}

}  // namespace velmora::mosaic
