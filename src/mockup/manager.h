#pragma once
// Shared state of the mockup commands, registered once at start-up: one lock per asset file (so a
// file is downloaded once however many callers want it), the decoded-frame cache, and the lock
// that admits one catalog synchronisation at a time. No operation holds two of them at once.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/bounded_store.h"
#include "core/result.h"
#include "imaging/image.h"
#include "mockup/manifest.h"

namespace velmora::mockup {

inline constexpr std::size_t kDecodedFrameCacheLimit = 16;

struct DecodedDeviceFrame {
  imaging::RgbaImage frame_rgba;
  std::vector<std::uint8_t> mask_gray;   // width × height
  std::vector<std::uint8_t> silhouette;  // width × height: the device's outline alpha
  ScreenRect screen;
  ScreenSafeInsets safe_insets;
};

using SharedFrame = std::shared_ptr<const DecodedDeviceFrame>;

class MockupManager {
 public:
  // The lock of one asset file, made on first need and kept for the life of the process.
  std::shared_ptr<std::mutex> asset_lock(const std::string& file);

  Result<SharedFrame> load_decoded_frame(const std::string& frame_path, const std::string& mask_path,
                                         const std::string& frame_sha, const std::string& mask_sha,
                                         const ScreenRect& screen, const std::optional<ScreenSafeInsets>& insets);
  void clear_decoded_cache();
  // How many frames were decoded (not served from the cache) so far.
  std::uint64_t decode_count() const;

  std::mutex& sync_lock() { return sync_lock_; }

 private:
  using Key = std::pair<std::string, std::string>;
  std::mutex locks_mutex_;
  std::map<std::string, std::shared_ptr<std::mutex>> asset_locks_;

  mutable std::mutex frames_mutex_;
  BoundedStore<Key, SharedFrame> frames_{kDecodedFrameCacheLimit};
  std::uint64_t decodes_ = 0;

  std::mutex sync_lock_;
};

// The outline alpha: transparent surroundings stay, enclosed transparent areas become opaque.
std::vector<std::uint8_t> compute_silhouette(const imaging::RgbaImage& frame);
// How far a notch or camera island reaches into the middle half of the screen's top rows.
ScreenSafeInsets detect_safe_insets(const imaging::RgbaImage& frame, const ScreenRect& screen);

}  // namespace velmora::mockup
