#include "cutout/manager.h"

#include <algorithm>
#include <system_error>

namespace velmora::cutout {

ImageSessionState::~ImageSessionState() {
  for (const auto& file : previews) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
}

void forget_key(std::vector<SelectionEntry>& entries, const std::string& key) {
  std::erase_if(entries, [&](const SelectionEntry& e) { return e.key == key; });
}

Result<models::InferenceSession> build_session(Ort::Env& env, const std::filesystem::path& model) {
  models::SessionOptions options;
  options.prefer_cpu_policy = true;
  options.optimization_level = ORT_ENABLE_LAYOUT;
  options.cpu_provider_arena = true;
  return models::InferenceSession::from_file(env, model, options);
}

CutoutManager::CutoutManager() : encoder_(build_session), decoder_(build_session), matte_(build_session) {}

void CutoutManager::touch() {
  std::lock_guard lock(used_mutex_);
  last_used_ = std::chrono::steady_clock::now();
}

std::optional<std::chrono::steady_clock::time_point> CutoutManager::last_used() const {
  std::lock_guard lock(used_mutex_);
  return last_used_;
}

void CutoutManager::close_session(const std::optional<std::string>& id) {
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
    return SessionView{s.source->width, s.source->height, s.source, s.embeddings};
  });
}

void CutoutManager::invalidate_sessions() {
  encoder_.invalidate();
  decoder_.invalidate();
  matte_.invalidate();
  std::lock_guard lock(used_mutex_);
  last_used_.reset();
}

bool CutoutManager::evict_if_idle(std::chrono::steady_clock::duration limit) {
  if (any_open()) return false;
  const auto used = last_used();
  if (!used || std::chrono::steady_clock::now() - *used < limit) return false;
  // The tool's own clock decides; each session then goes whatever its own last use.
  bool released = false;
  for (auto* slot : {&encoder_, &decoder_, &matte_}) released |= slot->evict_if_idle(std::chrono::seconds(0), false);
  if (released) {
    std::lock_guard lock(used_mutex_);
    last_used_.reset();
  }
  return released;
}

}  // namespace velmora::cutout
