/*
 * Makes the sources that cached sessions are compared by, adapts a path-based recipe to the
 * general cache, and gives a tool's sessions a shared idle clock. The group's owner calls `touch`
 * on use; eviction reads that clock, then asks the members.
 */
#include "models/cached_session.h"

#include "core/file_time.h"

namespace velmora::models {

SessionSource SessionSource::file(std::filesystem::path model) {
  SessionSource source;
  // Read before `model` is moved from.
  source.modified_ns_ = modified_ns(model);
  source.path_ = std::move(model);
  return source;
}

SessionSource SessionSource::embedded(std::string_view name) {
  SessionSource source;
  source.path_ = std::filesystem::path(name);
  source.embedded_ = true;
  return source;
}

CachedSession::CachedSession(SessionRecipe recipe)
    : CachedModel<ProvidedSession>(
          [recipe = std::move(recipe)](Ort::Env& env, const SessionSource& source) -> Result<ProvidedSession> {
            auto built = TRY(recipe(env, source.path()));
            // Copied out before `built` is moved into the result.
            std::string provider(built.provider());
            return ProvidedSession{std::move(built), std::move(provider)};
          }) {}

void SessionGroup::touch() {
  std::lock_guard lock(used_mutex_);
  last_used_ = std::chrono::steady_clock::now();
}

std::optional<std::chrono::steady_clock::time_point> SessionGroup::last_used() const {
  std::lock_guard lock(used_mutex_);
  return last_used_;
}

bool SessionGroup::evict_if_idle(std::chrono::steady_clock::duration limit, bool busy) {
  if (busy) return false;
  const auto used = last_used();
  if (!used || std::chrono::steady_clock::now() - *used < limit) return false;
  bool released = false;
  // The group's clock has already decided, so members get a zero limit. `|=` does not
  // short-circuit, so each one is asked.
  for (CachedModelSlot* member : members_) released |= member->evict_if_idle(std::chrono::seconds(0), false);
  // With nothing released the clock stays, and a later call asks again.
  if (released) {
    std::lock_guard lock(used_mutex_);
    last_used_.reset();
  }
  return released;
}

void SessionGroup::invalidate() {
  for (CachedModelSlot* member : members_) member->invalidate();
  std::lock_guard lock(used_mutex_);
  last_used_.reset();
}

}  // namespace velmora::models
