#pragma once
// A tool's cached model sessions. `CachedModel<T>` keeps what a tool's own recipe built from one
// source (a model file, kept while that file keeps its path and modification time, or a model
// carried in the executable, built once) and lends it out under its lock, so every inference on
// it takes its turn; it records when it was last asked for, so that idle eviction can drop it.
// `CachedSession` is the common case of one inference session from a model file, with the
// provider it runs on. A tool whose sessions go together (several models of one tool) puts them
// in a `SessionGroup`, whose one clock of the tool's last use decides when all are released.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.h"
#include "models/ort_env.h"
#include "models/session.h"

namespace velmora::models {

// What a session is built from. Two sources are the same when both name the same model file
// (compared as written, links not resolved) with the same modification time, or the same model
// carried in the executable.
class SessionSource {
 public:
  // The file at `model`, its modification time read now (none when it cannot be read).
  static SessionSource file(std::filesystem::path model);
  // The model carried in the executable under `name`.
  static SessionSource embedded(std::string_view name);

  // The model file's path, or the embedded model's name.
  const std::filesystem::path& path() const { return path_; }
  bool is_embedded() const { return embedded_; }
  bool operator==(const SessionSource&) const = default;

 private:
  std::filesystem::path path_;
  std::optional<std::int64_t> modified_ns_;
  bool embedded_ = false;
};

// Idle eviction and invalidation, as a session group sees its members.
class CachedModelSlot {
 public:
  virtual ~CachedModelSlot() = default;
  // Drops what is cached when it was last asked for at least `limit` ago and the tool is not
  // `busy`; true when it dropped something.
  virtual bool evict_if_idle(std::chrono::steady_clock::duration limit, bool busy) = 0;
  // Drops what is cached, whatever its age.
  virtual void invalidate() = 0;
};

template <class T>
class CachedModel : public CachedModelSlot {
 public:
  // How a tool builds its session(s) from the source, on the shared environment.
  using Recipe = std::function<Result<T>(Ort::Env& env, const SessionSource& source)>;

  explicit CachedModel(Recipe recipe) : recipe_(std::move(recipe)) {}
  CachedModel(const CachedModel&) = delete;
  CachedModel& operator=(const CachedModel&) = delete;

  // `body(value)` on what was built from `source`, built first when nothing is cached or the
  // source changed. The lock is held across the build and the body. Answers the body's answer,
  // or the build's error (a failed build keeps what it would have replaced).
  template <class Body>
  auto use(const SessionSource& source, Body&& body) -> std::invoke_result_t<Body, T&> {
    touch();
    std::lock_guard lock(value_mutex_);
    if (auto ready = ready_locked(source); !ready) return std::unexpected(std::move(ready).error());
    return body(value_->value);
  }

  bool evict_if_idle(std::chrono::steady_clock::duration limit, bool busy) override {
    if (busy) return false;
    {
      std::lock_guard lock(use_mutex_);
      if (!last_use_ || std::chrono::steady_clock::now() - *last_use_ < limit) return false;
    }
    std::optional<Cached> dropped;
    {
      std::lock_guard lock(value_mutex_);
      if (!value_) return false;
      dropped = std::move(value_);
      value_.reset();
    }
    dropped.reset();  // destroyed outside the lock
    std::lock_guard lock(use_mutex_);
    last_use_.reset();
    return true;
  }

  void invalidate() override {
    {
      std::lock_guard lock(value_mutex_);
      value_.reset();
    }
    std::lock_guard lock(use_mutex_);
    last_use_.reset();
  }

  // Builds since construction (for tests and benchmarks of reuse).
  std::uint64_t builds() const {
    std::lock_guard lock(value_mutex_);
    return builds_;
  }

 private:
  struct Cached {
    SessionSource source;
    T value;
  };

  void touch() {
    std::lock_guard lock(use_mutex_);
    last_use_ = std::chrono::steady_clock::now();
  }
  Status ready_locked(const SessionSource& source) {
    if (value_ && value_->source == source) return {};
    Ort::Env* env = TRY(shared_ort_environment());
    auto built = TRY(recipe_(*env, source));
    value_.reset();  // the old session's memory goes before the new one is kept
    value_.emplace(Cached{source, std::move(built)});
    ++builds_;
    return {};
  }

  Recipe recipe_;
  mutable std::mutex value_mutex_;
  std::optional<Cached> value_;
  std::uint64_t builds_ = 0;
  std::mutex use_mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_use_;
};

// One inference session and the provider it runs on.
struct ProvidedSession {
  InferenceSession session;
  std::string provider;
};

// How a tool builds its session from the model file, on the shared environment.
using SessionRecipe = std::function<Result<InferenceSession>(Ort::Env& env, const std::filesystem::path& model)>;

class CachedSession : public CachedModel<ProvidedSession> {
 public:
  explicit CachedSession(SessionRecipe recipe);

  // `body(session, provider)` on the session of the file `model`, built first when none is cached
  // or the file's path or modification time changed.
  template <class Body>
  auto use(const std::filesystem::path& model, Body&& body)
      -> std::invoke_result_t<Body, InferenceSession&, const std::string&> {
    return CachedModel<ProvidedSession>::use(
        SessionSource::file(model), [&](ProvidedSession& s) { return body(s.session, std::as_const(s.provider)); });
  }
};

// The sessions of one tool, released together: the tool's own clock (its last load or close, say)
// decides, and each member then goes whatever its own last use. Members are visited in the order
// given and must outlive the group.
class SessionGroup {
 public:
  explicit SessionGroup(std::initializer_list<CachedModelSlot*> members) : members_(members) {}
  SessionGroup(const SessionGroup&) = delete;
  SessionGroup& operator=(const SessionGroup&) = delete;

  void touch();
  std::optional<std::chrono::steady_clock::time_point> last_used() const;

  // Releases every member when the tool is not `busy` and was last used at least `limit` ago;
  // true when one was released, and the clock then starts afresh.
  bool evict_if_idle(std::chrono::steady_clock::duration limit, bool busy);
  // Drops every member, in order, then the clock.
  void invalidate();

 private:
  std::vector<CachedModelSlot*> members_;
  mutable std::mutex used_mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_used_;
};

}  // namespace velmora::models
