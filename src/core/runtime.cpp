#include "core/runtime.h"

#include <fmt/format.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "core/text.h"

namespace velmora {

namespace {

// glibc gives each new thread an arena of its own, up to eight a processor, and an arena keeps
// what was freed in it. With a thread per queued command the process then held several times
// its image budget after the work was done; a few shared arenas hold it near the budget. A
// MALLOC_ARENA_MAX of the environment is left to apply.
constexpr int kMallocArenas = 2;

void bound_malloc_arenas() {
  static const bool bounded = [] {
    if (std::getenv("MALLOC_ARENA_MAX")) return false;
    return ::mallopt(M_ARENA_MAX, kMallocArenas) == 1;
  }();
  (void)bounded;
}

}  // namespace

Runtime::Runtime(std::size_t max_threads, std::chrono::milliseconds keep_alive)
    : max_threads_(max_threads == 0 ? 1 : max_threads), keep_alive_(keep_alive) {
  bound_malloc_arenas();
}

Runtime::~Runtime() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
  stopping_ = true;
  work_ready_.notify_all();
  idle_.wait(lock, [&] { return threads_ == 0; });
}

void Runtime::spawn(Task task) {
  std::unique_lock lock(mutex_);
  queue_.emplace_back(next_task_id(), std::move(task));
  // Each idle thread claims one queued task; more tasks than idle threads need new threads.
  if (idle_threads_ >= queue_.size()) {
    work_ready_.notify_one();
    return;
  }
  if (threads_ < max_threads_) {
    ++threads_;
    try {
      std::thread([this] { worker(); }).detach();
    } catch (...) {
      --threads_;
      if (threads_ == 0) throw;  // nothing could ever run the task
    }
  }
}

void Runtime::worker() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (stopping_) break;
      ++idle_threads_;
      const bool woke = work_ready_.wait_for(lock, keep_alive_, [&] { return !queue_.empty() || stopping_; });
      --idle_threads_;
      if (!woke) break;  // quiet for the keep-alive period: retire
      continue;
    }
    auto [id, task] = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    try {
      task(id);
    } catch (...) {
      // Tasks answer their own failures; nothing may unwind out of a pool thread.
    }
    lock.lock();
    --running_;
    if (queue_.empty() && running_ == 0) idle_.notify_all();
  }
  --threads_;
  // Notified under the lock: the destructor cannot free the pool before this thread lets go of it.
  idle_.notify_all();
}

void Runtime::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
}

std::size_t Runtime::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

std::uint64_t next_task_id() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

std::string panic_text(std::uint64_t task_id, std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return fmt::format("task {} panicked with message {}", task_id, text::debug_quoted(e.what()));
  } catch (const std::string& s) {
    return fmt::format("task {} panicked with message {}", task_id, text::debug_quoted(s));
  } catch (const char* s) {
    return fmt::format("task {} panicked with message {}", task_id, text::debug_quoted(s));
  } catch (...) {
  }
  return fmt::format("task {} panicked", task_id);
}

std::string cancelled_task_text(std::uint64_t task_id) {
  return fmt::format("task {} was cancelled", task_id);
}

}  // namespace velmora
