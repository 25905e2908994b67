#pragma once
// One tool's cached inference session: built by the tool's own recipe from a model file, kept
// while that file keeps its path and modification time, and used under its lock, so every
// inference on it takes its turn. It records when it was last asked for, so that the idle
// eviction can drop it, and what provider it runs on.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "core/result.h"
#include "models/session.h"

namespace velmora::models {

// How a tool builds its session from the model file, on the shared environment.
using SessionRecipe = std::function<Result<InferenceSession>(Ort::Env& env, const std::filesystem::path& model)>;

class CachedSession {
 public:
  explicit CachedSession(SessionRecipe recipe) : recipe_(std::move(recipe)) {}
  CachedSession(const CachedSession&) = delete;
  CachedSession& operator=(const CachedSession&) = delete;

  // `body(session, provider)` on the session of `model`, built first when none is cached or the
  // file's path (compared as written) or modification time changed. The lock is held across the
  // build and the body. Answers the body's answer, or the build's error.
  template <class Body>
  auto use(const std::filesystem::path& model, Body&& body)
      -> std::invoke_result_t<Body, InferenceSession&, const std::string&> {
    touch();
    std::lock_guard lock(session_mutex_);
    if (auto ready = ready_locked(model); !ready) return std::unexpected(std::move(ready).error());
    return body(session_->session, session_->provider);
  }

  // Drops the session when it was last asked for at least `limit` ago and the tool is not `busy`;
  // true when it dropped one.
  bool evict_if_idle(std::chrono::steady_clock::duration limit, bool busy);
  // Drops the session, whatever its age.
  void invalidate();

  // Sessions built since construction (for tests and benchmarks of reuse).
  std::uint64_t builds() const;

 private:
  struct Cached {
    std::filesystem::path model;
    InferenceSession session;
    std::optional<std::int64_t> modified_ns;
    std::string provider;
  };

  void touch();
  Status ready_locked(const std::filesystem::path& model);

  SessionRecipe recipe_;
  mutable std::mutex session_mutex_;
  std::optional<Cached> session_;
  std::uint64_t builds_ = 0;
  std::mutex use_mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_use_;
};

}  // namespace velmora::models
