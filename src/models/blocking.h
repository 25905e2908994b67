#pragma once
// Runs a piece of work on another thread of the runtime's pool and waits for it. The wait's own
// error is the task's panic text when the work throws.

#include <future>
#include <utility>

#include "core/result.h"
#include "core/runtime.h"

namespace velmora::models {

template <class T, class Fn>
Result<T> run_blocking(Runtime& runtime, Fn&& fn) {
  std::promise<Result<T>> finished;
  auto answer = finished.get_future();
  runtime.spawn([&](std::uint64_t task_id) {
    finished.set_value(catch_panic<T>(task_id, [&]() -> Result<T> { return Result<T>(std::in_place, fn()); }));
  });
  return answer.get();
}

}  // namespace velmora::models
