#pragma once
// The asynchronous runtime: an elastic pool of threads for command tasks and their blocking work.
// Threads are created on demand up to a generous limit and retire after a quiet period, so long
// image work never starves other commands. Every task gets a number; a task whose work throws
// ("panics") is answered with the panic text that names that number.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

#include "core/result.h"

namespace velmora {

class Runtime {
 public:
  using Task = std::function<void(std::uint64_t task_id)>;

  explicit Runtime(std::size_t max_threads = 512,
                   std::chrono::milliseconds keep_alive = std::chrono::seconds(10));
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs the task on a pool thread; it receives its task number.
  void spawn(Task task);

  // Waits until every task spawned so far (and any they spawned) has finished.
  void wait_idle();

  std::size_t thread_count() const;

 private:
  void worker();

  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable idle_;
  std::deque<std::pair<std::uint64_t, Task>> queue_;
  std::size_t threads_ = 0;
  std::size_t idle_threads_ = 0;
  std::size_t running_ = 0;
  bool stopping_ = false;
  const std::size_t max_threads_;
  const std::chrono::milliseconds keep_alive_;
};

// A fresh task number (1, 2, 3, ... for the life of the process).
std::uint64_t next_task_id();

// "task {} panicked with message {}" (message quoted), or "task {} panicked" when the thrown value
// carries no text.
std::string panic_text(std::uint64_t task_id, std::exception_ptr error);
std::string cancelled_task_text(std::uint64_t task_id);

// Runs fn, turning anything it throws into the panic text of the given task.
template <class T, class Fn>
Result<T> catch_panic(std::uint64_t task_id, Fn&& fn) {
  try {
    return std::forward<Fn>(fn)();
  } catch (...) {
    return fail(panic_text(task_id, std::current_exception()));
  }
}

}  // namespace velmora
