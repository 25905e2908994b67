#pragma once
// Independent steps made on several threads and taken up strictly in order: `produce(i)` runs
// for i = 0, 1, ... on the calling thread and on helpers, `consume(i, value)` only on the calling
// thread and in index order. What a serial loop would leave behind (the names taken, the files
// written, the first error answered) is therefore unchanged, while the costly part runs in
// parallel.
//
// Bounds: no step runs more than `window` places ahead of the next one consumed, so at most
// about `window` produced values are held at any moment; and the work limiter bounds the
// threads, in one of two ways. Either each helper works only with a permit of `helper_bytes`
// that the limiter grants at once (it never waits, so a caller holding its own permit cannot end
// up waiting on itself), or, without `helper_bytes`, each step takes the permits of its own work
// as it goes (a decoder does), which suits only a caller that holds none while it waits.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/cancel_point.h"
#include "core/result.h"
#include "core/work_limiter.h"

namespace velmora {

// The processors of the machine, at least 1.
inline std::size_t processor_count() { return std::max(1u, std::thread::hardware_concurrency()); }

struct OrderedWorkOptions {
  std::size_t threads = 1;  // the caller included
  std::size_t window = 2;   // steps produced ahead of the one consumed, at most
  std::optional<std::uint64_t> helper_bytes;  // the estimated memory of one step, held by each helper
};

// Answers the first failure in index order (of a step or of its consumer), after which nothing
// more is consumed; an exception thrown by a step is rethrown here in its place.
template <class T, class Produce, class Consume>
Status run_ordered(std::size_t count, OrderedWorkOptions options, const Produce& produce, const Consume& consume) {
  struct Slot {
    std::optional<Result<T>> value;
    std::exception_ptr thrown;
  };
  std::vector<Slot> slots(count);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;      // the next step to start
  std::size_t consumed = 0;  // steps taken up so far
  bool stop = false;
  const std::size_t window = std::max<std::size_t>(options.window, 1);

  // Takes the next step that lies within the window, or none when there is nothing left to do.
  auto take = [&](std::unique_lock<std::mutex>& lock, bool wait) -> std::optional<std::size_t> {
    for (;;) {
      if (stop || next >= count) return std::nullopt;
      if (next < consumed + window) return next++;
      if (!wait) return std::nullopt;
      changed.wait(lock);
    }
  };
  auto run_step = [&](std::unique_lock<std::mutex>& lock, std::size_t i) {
    lock.unlock();
    Slot done;
    try {
      done.value.emplace(produce(i));
    } catch (...) {
      done.thrown = std::current_exception();
    }
    lock.lock();
    slots[i] = std::move(done);
    changed.notify_all();
  };
  const CancelFlag cancel = current_cancel_flag();  // the caller's item, seen by helpers too
  auto helper = [&] {
    const CancelScope scope(cancel);
    // Taken on the helper's own thread: a permit asked for on the caller's would count as
    // nested in the caller's and bound nothing.
    WorkLimiter::Permit permit;
    if (options.helper_bytes) {
      permit = WorkLimiter::global().try_acquire(*options.helper_bytes);
      if (!permit) return;
    }
    std::unique_lock lock(mutex);
    while (auto i = take(lock, /*wait=*/true)) run_step(lock, *i);
  };

  std::vector<std::jthread> helpers;
  const std::size_t wanted = std::min(options.threads, count) > 1 ? std::min(options.threads, count) - 1 : 0;
  for (std::size_t h = 0; h < wanted; ++h) {
    try {
      helpers.emplace_back(helper);
    } catch (const std::system_error&) {
      break;  // the caller does the work alone
    }
  }

  Status status;
  std::exception_ptr thrown;
  {
    std::unique_lock lock(mutex);
    while (consumed < count) {
      Slot& slot = slots[consumed];
      if (!slot.value && !slot.thrown) {
        // The caller makes steps too while the one it needs is being made elsewhere.
        if (auto i = take(lock, /*wait=*/false)) run_step(lock, *i);
        else changed.wait(lock);
        continue;
      }
      Slot ready = std::move(slot);
      lock.unlock();
      try {
        if (ready.thrown) thrown = ready.thrown;
        else if (!*ready.value) status = fail(std::move(*ready.value).error());
        else if (auto taken = consume(consumed, std::move(**ready.value)); !taken) status = std::move(taken);
      } catch (...) {
        thrown = std::current_exception();
      }
      lock.lock();
      if (thrown || !status) {
        stop = true;
        changed.notify_all();
        break;
      }
      ++consumed;
      changed.notify_all();
    }
  }
  helpers.clear();  // joined: no step outlives the call
  if (thrown) std::rethrow_exception(thrown);
  return status;
}

// Runs work(i) for every i in [0, count) on up to one thread a processor, each step keeping its
// result in its own place; the exception of the lowest failing index is rethrown, the one a serial
// loop would have met first.
template <class Work>
void for_each_ordered(std::size_t count, Work&& work) {
  struct Done {};
  const Status status = run_ordered<Done>(
      count, OrderedWorkOptions{.threads = processor_count(), .window = count, .helper_bytes = std::nullopt},
      [&](std::size_t i) -> Result<Done> {
        work(i);
        return Done{};
      },
      [](std::size_t, Done) -> Status { return {}; });
  (void)status;  // the steps answer no errors, they only throw
}

}  // namespace velmora
