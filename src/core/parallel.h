#pragma once
// The C++ face of the parallel loop (core/parallel_loop.h): any callable as the body, and an
// exception thrown by a part rethrown on the caller, the lowest index's, as a serial loop would
// have met it first. Parts after a throwing one still run.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <utility>

#include "core/parallel_loop.h"

namespace velmora {

inline std::size_t parallel_threads(std::size_t parts, double work, double work_per_thread) {
  return velmora_parallel_threads(parts, work, work_per_thread);
}

template <class Body>
void parallel_for(std::size_t count, std::size_t threads, Body&& body) {
  struct Context {
    Body& body;
    std::mutex mutex;
    std::size_t failed_at = SIZE_MAX;
    std::exception_ptr thrown;
  };
  Context context{body, {}, SIZE_MAX, nullptr};
  velmora_parallel_for(
      count, threads,
      [](void* raw, std::size_t i) {
        auto& c = *static_cast<Context*>(raw);
        try {
          c.body(i);
        } catch (...) {
          std::lock_guard lock(c.mutex);
          if (i < c.failed_at) c.failed_at = i, c.thrown = std::current_exception();
        }
      },
      &context);
  if (context.thrown) std::rethrow_exception(context.thrown);
}

}  // namespace velmora
