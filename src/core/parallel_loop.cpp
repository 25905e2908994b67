#include "core/parallel_loop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

#include "core/cancel_point.h"
#include "core/work_limiter.h"

extern "C" size_t velmora_parallel_threads(size_t parts, double work, double work_per_thread) {
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  std::size_t by_work = processors;
  if (work_per_thread > 0 && std::isfinite(work) && work >= 0)
    by_work = static_cast<std::size_t>(std::min(work / work_per_thread, double(processors))) + 1;
  return std::max<std::size_t>(1, std::min({processors, by_work, parts}));
}

extern "C" void velmora_parallel_for(size_t count, size_t threads, velmora_parallel_body body, void* context) {
  std::atomic<std::size_t> next{0};
  auto drain = [&] {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) body(context, i);
  };
  const velmora::CancelFlag cancel = velmora::current_cancel_flag();  // the caller's item, seen by helpers too
  std::vector<std::jthread> helpers;
  const std::size_t wanted = std::min(threads, count);
  for (std::size_t h = 1; h < wanted; ++h) {
    try {
      helpers.emplace_back([&] {
        // Asked for on the helper's own thread: on the caller's it would count as nested in the
        // caller's permit and bound nothing.
        const auto permit = velmora::WorkLimiter::global().try_acquire(0);
        const velmora::CancelScope scope(cancel);
        if (permit) drain();
      });
    } catch (const std::exception&) {
      break;  // a thread that cannot start: the caller and the helpers already running do its share
    }
  }
  drain();
  helpers.clear();  // joined: no part outlives the call
}
