/*
 * Connects the manager's interface to the stores behind it: one recipe builds all three model
 * sessions, the image-session store decides which load may open, and the session group handles
 * dropping and idle eviction.
 */
#include "cutout/manager.h"

namespace velmora::cutout {

Result<models::InferenceSession> build_session(Ort::Env& env, const std::filesystem::path& model) {
  models::SessionOptions options;
  options.prefer_cpu_policy = true;
  options.optimization_level = ORT_ENABLE_LAYOUT;
  options.cpu_provider_arena = true;
  return models::InferenceSession::from_file(env, model, options);
}

CutoutManager::CutoutManager() : encoder_(build_session), decoder_(build_session), matte_(build_session) {}

void CutoutManager::close_session(const std::optional<std::string>& id) {
  // Counts as use even when `id` names another session and nothing is closed.
  touch();
  sessions_.close(id ? std::optional<std::string_view>(*id) : std::nullopt);
}

Status CutoutManager::replace_session(std::uint64_t order, ImageSessionState state) {
  // The store keeps one session open: opening this one drops the other, deleting its previews.
  std::string id = state.id;
  return sessions_.open_loaded(order, std::move(id), std::move(state), kLoadSupersededText);
}

Result<SessionView> CutoutManager::view(const std::string& id) {
  return with_session(id, [](ImageSessionState& s) -> Result<SessionView> {
    // The shared pointers keep picture and embeddings alive after the lock is released, even if
    // the session is closed or replaced meanwhile.
    return SessionView{s.source->width, s.source->height, s.source, s.embeddings};
  });
}

void CutoutManager::invalidate_sessions() { group_.invalidate(); }

bool CutoutManager::evict_if_idle(std::chrono::steady_clock::duration limit) {
  return group_.evict_if_idle(limit, any_open());
}

}  // namespace velmora::cutout
