#pragma once
// Shared state of the interactive cutout, registered once at start-up in its default (empty)
// state: the cached encoder, decoder and matting sessions (all dropped together), the instant of
// the tool's last load or close, the one open image session, the counter that numbers sessions,
// previews and clipboard files, and the generation by which a newer refine preview supersedes an
// older one. No operation holds two of its locks at once; inference runs under a model session's
// lock, never under the image-session lock.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/bounded_store.h"
#include "core/image_sessions.h"
#include "core/preview_store.h"
#include "core/result.h"
#include "imaging/image.h"
#include "models/cached_session.h"
#include "models/model_caches.h"

namespace velmora::cutout {

inline constexpr std::size_t kGrid = 256;
inline constexpr std::size_t kGridCells = kGrid * kGrid;

// The encoder's three feature maps, in output order, each with its four dimensions.
struct SamTensor {
  std::vector<float> values;
  std::array<std::int64_t, 4> shape{};
};
using SamEmbeddings = std::array<SamTensor, 3>;

// The decoder's answer for one region: K candidates of 256 × 256 logits over the whole image.
struct SamDecodedCandidates {
  std::vector<float> masks;             // K × 65,536
  std::vector<std::size_t> area_order;  // indices by ascending area, ties by index
  std::size_t best = 0;
  std::size_t count() const { return masks.size() / kGridCells; }
};

// Decoded prompts kept per session. Unbounded, a long session of distinct clicks would hold
// about 768 KiB per prompt without end; the newest 32 (about 24 MiB) cover the regions a user
// edits at a time, and an evicted one is only decoded again.
inline constexpr std::size_t kDecodedCacheLimit = 32;
// Full-resolution selection masks kept per session.
inline constexpr std::size_t kSelectionCacheLimit = 3;
// Refine previews kept on disk per session.
inline constexpr std::size_t kPreviewFilesKept = 6;

inline constexpr std::string_view kExpiredText = "cutout session not found or expired";
inline constexpr std::string_view kLoadSupersededText = "cutout image load superseded by a newer load";

struct ImageSessionState {
  std::string id;
  std::string path;
  std::shared_ptr<const imaging::RgbaImage> source;
  std::shared_ptr<const SamEmbeddings> embeddings;
  BoundedStore<std::string, std::shared_ptr<const SamDecodedCandidates>> decoded{kDecodedCacheLimit};
  // Selection masks by key: a new one replaces the oldest stored, a hit keeps its place.
  BoundedStore<std::string, std::vector<std::uint8_t>> selections{kSelectionCacheLimit};
  // Refine previews, each file deleted when it leaves (a newer one, the session's end); one
  // already gone is no error.
  BoundedStore<std::filesystem::path, OwnedFile> previews{kPreviewFilesKept};
};

// What an operation takes of the open session under the lock and works on after releasing it.
struct SessionView {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::shared_ptr<const imaging::RgbaImage> source;
  std::shared_ptr<const SamEmbeddings> embeddings;
};

// The recipe of every cutout session: the CPU-preferring policy, layout-level optimisation and the
// CPU provider with its arena. "cannot load AI model {}: {}" on failure.
Result<models::InferenceSession> build_session(Ort::Env& env, const std::filesystem::path& model);

class CutoutManager : public models::ModelCache {
 public:
  CutoutManager();

  models::CachedSession& encoder() { return encoder_; }
  models::CachedSession& decoder() { return decoder_; }
  models::CachedSession& matte() { return matte_; }

  void touch() { group_.touch(); }
  std::optional<std::chrono::steady_clock::time_point> last_used() const { return group_.last_used(); }

  // Closes the open session when `id` is none or names it; never fails.
  void close_session(const std::optional<std::string>& id);
  // Loads numbered by when they were asked for (the call's task number): the newest one begun
  // is the only one that may still open its session.
  void begin_load(std::uint64_t order) { sessions_.begin_load(order); }
  bool load_superseded(std::uint64_t order) const { return sessions_.load_superseded(order); }
  // Opens `state` in place of the open session, whose preview files go with it, unless a newer
  // load has begun: then `state` is dropped and the load fails with kLoadSupersededText.
  Status replace_session(std::uint64_t order, ImageSessionState state);
  // `fn(state)` on the open session named `id` under the store's lock; "cutout session not found
  // or expired" when another or none is open.
  template <class Fn>
  auto with_session(const std::string& id, Fn&& fn) -> decltype(fn(std::declval<ImageSessionState&>())) {
    return sessions_.with(id, kExpiredText, std::forward<Fn>(fn));
  }
  // `fn(state)` only when the session named `id` is still open; false otherwise.
  template <class Fn>
  bool if_still_open(const std::string& id, Fn&& fn) {
    return sessions_
        .with(id, kExpiredText,
              [&](ImageSessionState& s) -> Status {
                fn(s);
                return {};
              })
        .has_value();
  }
  Result<SessionView> view(const std::string& id);
  bool any_open() const { return sessions_.any_open(); }

  std::uint64_t next_number() { return counter_.fetch_add(1) + 1; }
  std::uint64_t begin_refine() { return refine_generation_.fetch_add(1) + 1; }
  std::uint64_t refine_generation() const { return refine_generation_.load(); }

  // Drops the encoder, decoder and matting sessions, in this order, then the last-use instant; an
  // open image session stays usable. Never fails; delete_model calls it whichever model it deleted.
  void invalidate_sessions();
  void invalidate() override { invalidate_sessions(); }
  // Releases the model sessions when no image is open and the last load or close is at least
  // `limit` ago; true when it released one.
  bool evict_if_idle(std::chrono::steady_clock::duration limit) override;

 private:
  models::CachedSession encoder_;
  models::CachedSession decoder_;
  models::CachedSession matte_;
  // The tool's last load or close decides when the three go.
  models::SessionGroup group_{&encoder_, &decoder_, &matte_};
  // Ids are numbered here, not by the store, so that sessions, previews and clipboard files
  // share one counter.
  ImageSessionStore<ImageSessionState> sessions_{"cutout", std::string(kExpiredText)};
  std::atomic<std::uint64_t> counter_{0};
  std::atomic<std::uint64_t> refine_generation_{0};
};

}  // namespace velmora::cutout
