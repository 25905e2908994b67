#include "mosaic/manager.h"

#include <algorithm>

#include "core/file_time.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "imaging/decode.h"
#include "mosaic/detect.h"

namespace velmora::mosaic {

void FaceMosaicManager::touch() {
  std::lock_guard lock(use_mutex_);
  last_use_ = std::chrono::steady_clock::now();
}

std::uint64_t FaceMosaicManager::sessions_built() const {
  std::lock_guard lock(session_mutex_);
  return builds_;
}

std::optional<FaceDetectionResult> FaceMosaicManager::lookup(const std::filesystem::path& path,
                                                             std::optional<std::int64_t> modified, bool high_recall) {
  std::lock_guard lock(cache_mutex_);
  // Paths compare component by component, so repeated or trailing separators do not matter.
  auto hit = std::find_if(cache_.begin(), cache_.end(), [&](const CacheEntry& e) {
    return e.high_recall == high_recall && e.modified == modified && e.path.compare(path) == 0;
  });
  if (hit == cache_.end()) return std::nullopt;
  CacheEntry entry = std::move(*hit);
  cache_.erase(hit);
  FaceDetectionResult result = entry.result;
  result.cached = true;
  cache_.push_back(std::move(entry));
  return result;
}

void FaceMosaicManager::store(CacheEntry entry) {
  std::lock_guard lock(cache_mutex_);
  std::erase_if(cache_, [&](const CacheEntry& e) {
    return e.high_recall == entry.high_recall && e.modified == entry.modified && e.path.compare(entry.path) == 0;
  });
  if (cache_.size() >= kCacheCapacity) cache_.pop_front();
  cache_.push_back(std::move(entry));
}

Result<FaceDetectionResult> FaceMosaicManager::detect_faces_for_path(const std::string& path, bool high_recall) {
  const std::filesystem::path key = std::filesystem::path(path).lexically_normal();
  const auto modified = modified_ns(std::filesystem::path(path));
  if (auto hit = lookup(key, modified, high_recall)) return *hit;
  imaging::DecodedImage decoded;
  {
    const SourceBytes bytes = TRY(read_source(resolve_path(path)));
    decoded = TRY(imaging::decode_image_bytes(bytes, /*keep_wide_gamut=*/false));
  }
  const auto& rgba = decoded.rgba;
  if (std::uint64_t{rgba.width} * rgba.height > imaging::kMaxDecodedPixels)
    return fail("image ({}x{}) exceeds the {} MP safety limit", rgba.width, rgba.height, 100);
  const auto start = std::chrono::steady_clock::now();
  auto faces = TRY(detect_faces_rgba(*this, rgba, high_recall));
  FaceDetectionResult result;
  result.path = path;
  result.width = rgba.width, result.height = rgba.height;
  result.faces = std::move(faces);
  result.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  store({key, modified, high_recall, result});
  return result;
}

bool FaceMosaicManager::evict_if_idle(std::chrono::steady_clock::duration limit) {
  if (detect_batch_.running()) return false;
  {
    std::lock_guard lock(use_mutex_);
    if (!last_use_ || std::chrono::steady_clock::now() - *last_use_ < limit) return false;
  }
  std::optional<DetectorSessions> dropped;
  {
    std::lock_guard lock(session_mutex_);
    if (!sessions_) return false;
    dropped = std::move(sessions_);
    sessions_.reset();
  }
  dropped.reset();
  std::lock_guard lock(use_mutex_);
  last_use_.reset();
  return true;
}

}  // namespace velmora::mosaic
