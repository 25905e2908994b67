#include "core/parallel_loop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "core/cancel_point.h"
#include "core/work_limiter.h"

extern "C" size_t velmora_parallel_threads(size_t parts, double work, double work_per_thread) {
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  std::size_t by_work = processors;
  if (work_per_thread > 0 && std::isfinite(work) && work >= 0)
    by_work = static_cast<std::size_t>(std::min(work / work_per_thread, double(processors))) + 1;
  return std::max<std::size_t>(1, std::min({processors, by_work, parts}));
}

namespace {

// One call's parts, on the caller's stack until every helper that joined it has left.
struct Loop {
  std::size_t count;
  velmora_parallel_body body;
  void* context;
  velmora::CancelFlag cancel;  // the caller's item, seen by helpers too
  std::atomic<std::size_t> next{0};
  std::size_t seats = 0;   // helpers it may still take (pool mutex)
  std::size_t inside = 0;  // helpers that took a seat and have not left (pool mutex)

  void drain() {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) body(context, i);
  }
};

// Helper threads kept for the process's life: a loop costs a wake-up, not a thread start, and a
// batch of large images runs a few hundred loops an image.
class Pool {
 public:
  void run(Loop& loop, std::size_t helpers) {
    {
      std::lock_guard lock(mutex_);
      grow(helpers);
      loop.seats = std::min(helpers, threads_);
      if (loop.seats > 0) {
        open_.push_back(&loop);
        wake_.notify_all();
      }
    }
    loop.drain();
    std::unique_lock lock(mutex_);
    // Seats nobody took are withdrawn; helpers still inside finish their last part.
    if (loop.seats > 0) open_.erase(std::find(open_.begin(), open_.end(), &loop));
    loop.seats = 0;
    left_.wait(lock, [&] { return loop.inside == 0; });
  }

 private:
  // With the mutex held. A thread that cannot start leaves its share to the threads there are.
  void grow(std::size_t helpers) {
    const std::size_t cap = std::max(1u, std::thread::hardware_concurrency());
    while (threads_ < std::min(helpers, cap)) {
      try {
        std::thread([this] { serve(); }).detach();
      } catch (const std::exception&) {
        return;
      }
      ++threads_;
    }
  }

  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return !open_.empty(); });
      Loop& loop = *open_.front();
      if (--loop.seats == 0) open_.pop_front();
      ++loop.inside;
      lock.unlock();
      {
        // Asked for on the helper's own thread: on the caller's it would count as nested in the
        // caller's permit and bound nothing.
        const auto permit = velmora::WorkLimiter::global().try_acquire(0);
        const velmora::CancelScope scope(loop.cancel);
        if (permit) loop.drain();
      }
      lock.lock();
      if (--loop.inside == 0) left_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;  // a loop has open seats
  std::condition_variable left_;  // a helper left a loop
  std::deque<Loop*> open_;
  std::size_t threads_ = 0;
};

// Never destroyed: its threads wait on it until the process ends.
Pool& pool() {
  static Pool* p = new Pool;
  return *p;
}

}  // namespace

extern "C" void velmora_parallel_for(size_t count, size_t threads, velmora_parallel_body body, void* context) {
  Loop loop{count, body, context, velmora::current_cancel_flag()};
  const std::size_t helpers = std::min(threads, count);
  if (helpers <= 1) {
    loop.drain();
    return;
  }
  pool().run(loop, helpers - 1);
}
