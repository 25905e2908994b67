#pragma once
// Work moved to another thread of the runtime's pool. The answer's own error is the task's panic
// text when the work throws.

#include <future>
#include <memory>
#include <utility>

#include "core/result.h"
#include "core/runtime.h"

namespace velmora {

// Starts fn on the pool; its answer arrives on the future.
template <class T, class Fn>
std::future<Result<T>> spawn_blocking(Runtime& runtime, Fn fn) {
  auto finished = std::make_shared<std::promise<Result<T>>>();
  auto answer = finished->get_future();
  runtime.spawn([finished, fn = std::move(fn)](std::uint64_t task_id) mutable {
    finished->set_value(catch_panic<T>(task_id, [&]() -> Result<T> { return Result<T>(std::in_place, fn()); }));
  });
  return answer;
}

}  // namespace velmora
