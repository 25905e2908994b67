#pragma once
// Shared state of the object eraser: the cached inpainting session (rebuilt when the model file
// or its modification time changes), the instant it was last used, and the one open image
// session with its edit history. The model is kept while an image is open, whatever its age.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/image_sessions.h"
#include "core/result.h"
#include "eraser/session.h"
#include "models/cached_session.h"
#include "models/model_caches.h"

namespace velmora::eraser {

inline constexpr std::string_view kNoSessionText = "no active AI Eraser image session";
inline constexpr std::string_view kExpiredText = "AI Eraser session expired";
inline constexpr std::string_view kApplyExpiredText = "AI Eraser session expired; please reload the image";
inline constexpr std::string_view kChangedText = "AI Eraser session changed while erasing";
inline constexpr std::string_view kLoadSupersededText = "AI Eraser image load superseded by a newer load";

class EraserManager : public models::ModelCache {
 public:
  EraserManager();

  ImageSessionStore<EraserImageSession>& sessions() { return sessions_; }

  // The inpainting of one 512 × 512 crop on the session of `model`; `provider` gets the label of
  // the session that ran it.
  Result<std::vector<std::uint8_t>> infer_crop(const std::filesystem::path& model,
                                               std::span<const std::uint8_t> picture,
                                               std::span<const std::uint8_t> mask, std::string& provider);

  // Closes the session named `id`, or whatever is open when none is given; never fails.
  void close_session(std::optional<std::string_view> id) { sessions_.close(id); }

  // Drops the cached inpainting session and its last-use instant; an open image session stays.
  // Never fails; delete_model calls it whichever model it deleted.
  void invalidate_session() { lama_.invalidate(); }
  void invalidate() override { invalidate_session(); }
  // Never while an image is open.
  bool evict_if_idle(std::chrono::steady_clock::duration limit) override {
    return lama_.evict_if_idle(limit, sessions_.any_open());
  }

  // Sessions built since start-up (for tests and benchmarks of reuse).
  std::uint64_t sessions_built() const { return lama_.builds(); }

 private:
  models::CachedSession lama_;
  ImageSessionStore<EraserImageSession> sessions_;
};

}  // namespace velmora::eraser
