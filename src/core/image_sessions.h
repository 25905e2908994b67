#pragma once
// The open image sessions of an interactive tool (the eraser, the cutout): ids "{tool}-{n}" that
// are never reused while the process runs, a bounded number of sessions open at once (the oldest
// goes when a new one opens), every operation run under the store's lock on the session its id
// names, and closing. An id that names no open session is refused with the tool's text, so a
// screen that still holds an old id cannot touch the image that replaced it.
//
// A session type owns what it leaves on disk and removes it when destroyed; the store destroys a
// session when it is replaced or closed.
//
// Loads may overlap (a user opens one image, then another before the first is read). The load
// asked for last wins whichever finishes first: each load is numbered by when it was asked for,
// and one that a newer load has begun after is refused when it would open, so it never answers
// with an id that the older image's late arrival has already made stale.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/bounded_store.h"
#include "core/result.h"

namespace velmora {

template <class Session>
class ImageSessionStore {
 public:
  // `tool`: the id prefix; `none_open`: the text of an operation when no session is open.
  ImageSessionStore(std::string tool, std::string none_open, std::size_t open_limit = 1)
      : tool_(std::move(tool)), none_open_(std::move(none_open)), sessions_(open_limit) {}
  ImageSessionStore(const ImageSessionStore&) = delete;
  ImageSessionStore& operator=(const ImageSessionStore&) = delete;

  // The next id; taken once, even when the session it was meant for never opens.
  std::string next_id() { return tool_ + "-" + std::to_string(next_.fetch_add(1)); }

  // Opens `session` under `id`; beyond the limit the oldest open session is destroyed.
  void open(std::string id, Session session) {
    std::lock_guard lock(lock_);
    sessions_.put(std::move(id), std::move(session));
  }

  // Marks the load numbered `order` as begun; numbers grow with each request (the runtime's task
  // numbers), so a load begun late on a busy pool still counts as asked for when it was.
  void begin_load(std::uint64_t order) {
    std::uint64_t seen = newest_load_.load();
    while (seen < order && !newest_load_.compare_exchange_weak(seen, order)) {
    }
  }

  // True once a load asked for after `order` has begun: the work of this one would be thrown away.
  bool load_superseded(std::uint64_t order) const { return newest_load_.load() > order; }

  // Opens the session of the load numbered `order` unless a newer load has begun; then the session
  // is destroyed unopened and the load fails with `superseded`.
  Status open_loaded(std::uint64_t order, std::string id, Session session, std::string_view superseded) {
    {
      std::lock_guard lock(lock_);
      if (!load_superseded(order)) {
        sessions_.put(std::move(id), std::move(session));
        return {};
      }
    }
    return fail(std::string(superseded));
  }

  // `body(session)` under the lock on the session named `id`: none open fails with the store's
  // text, another id with `expired`.
  template <class Body>
  auto with(std::string_view id, std::string_view expired, Body&& body) -> std::invoke_result_t<Body, Session&> {
    std::lock_guard lock(lock_);
    if (sessions_.empty()) return fail(none_open_);
    Session* session = sessions_.find(std::string(id));
    if (!session) return fail(std::string(expired));
    return body(*session);
  }

  // Closes the session named `id`, or every one when none is given; an unknown id changes nothing.
  void close(std::optional<std::string_view> id) {
    std::lock_guard lock(lock_);
    if (!id) return sessions_.clear();
    sessions_.erase_if([&](const std::string& key, const Session&) { return key == *id; });  // destroyed under the lock
  }

  // True while any session is open: cached models are not evicted then.
  bool any_open() const {
    std::lock_guard lock(lock_);
    return !sessions_.empty();
  }

 private:
  std::string tool_;
  std::string none_open_;
  mutable std::mutex lock_;
  BoundedStore<std::string, Session> sessions_;
  std::atomic<std::uint64_t> next_{1};
  std::atomic<std::uint64_t> newest_load_{0};
};

}  // namespace velmora
