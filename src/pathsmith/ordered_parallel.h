#pragma once
// Independent pieces of a trace (one shape's outline, one path's text) worked on several threads,
// each result kept at its own index so that the document is put together in the same order as
// one thread would. Of the pieces that throw, the one with the lowest index is rethrown: the same
// failure a single thread would have met first.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora::pathsmith {

// Runs work(i) for every i in [0, count), on up to one thread a processor.
template <class Work>
void for_each_ordered(std::size_t count, Work&& work) {
  const std::size_t threads = std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  // Once a piece has failed, the pieces after it are skipped: their results would be thrown away.
  std::atomic<std::size_t> failed_at{count};
  std::vector<std::exception_ptr> errors(count);
  auto run = [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      if (i > failed_at.load(std::memory_order_relaxed)) continue;
      try {
        work(i);
      } catch (...) {
        errors[i] = std::current_exception();
        std::size_t seen = failed_at.load();
        while (i < seen && !failed_at.compare_exchange_weak(seen, i)) {
        }
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    try {
      for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
    } catch (const std::system_error&) {
      // Fewer threads than asked for: the ones running, and this one, do all the work.
    }
    run();
  }  // joined here
  if (const std::size_t at = failed_at.load(); at < count) std::rethrow_exception(errors[at]);
}

}  // namespace velmora::pathsmith
