#include "models/cached_session.h"

#include "core/file_time.h"
#include "models/ort_env.h"

namespace velmora::models {

void CachedSession::touch() {
  std::lock_guard lock(use_mutex_);
  last_use_ = std::chrono::steady_clock::now();
}

Status CachedSession::ready_locked(const std::filesystem::path& model) {
  const auto mtime = modified_ns(model);
  // Paths compare component by component as written; links are not resolved.
  if (session_ && session_->model == model && session_->modified_ns == mtime) return {};
  Ort::Env* env = TRY(shared_ort_environment());
  auto built = TRY(recipe_(*env, model));
  std::string provider(built.provider());
  session_.reset();  // the old session's memory goes before the new one is kept
  session_.emplace(Cached{model, std::move(built), mtime, std::move(provider)});
  ++builds_;
  return {};
}

bool CachedSession::evict_if_idle(std::chrono::steady_clock::duration limit, bool busy) {
  if (busy) return false;
  {
    std::lock_guard lock(use_mutex_);
    if (!last_use_ || std::chrono::steady_clock::now() - *last_use_ < limit) return false;
  }
  std::optional<Cached> dropped;
  {
    std::lock_guard lock(session_mutex_);
    if (!session_) return false;
    dropped = std::move(session_);
    session_.reset();
  }
  dropped.reset();
  std::lock_guard lock(use_mutex_);
  last_use_.reset();
  return true;
}

void CachedSession::invalidate() {
  {
    std::lock_guard lock(session_mutex_);
    session_.reset();
  }
  std::lock_guard lock(use_mutex_);
  last_use_.reset();
}

std::uint64_t CachedSession::builds() const {
  std::lock_guard lock(session_mutex_);
  return builds_;
}

}  // namespace velmora::models
