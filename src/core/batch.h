#pragma once
// The bounded batch driver: a few scoped workers take request indices from a shared counter,
// skip requests not yet started once the cancel flag is set, report each finished item at once,
// and the driver answers one item per request in input order.
//
// The workers are the driver's own scoped threads rather than tasks on the runtime's pool, on
// purpose: a batch borrows its requests and callbacks from the caller's frame, and joined threads
// make that lifetime structural (nothing outlives the call, even when a worker throws or a thread
// cannot start); the worker cap is the batch's own (half the processors), which the elastic pool
// does not bound; and starting a few threads costs microseconds against items of milliseconds.
// The command itself already runs on the pool, so a batch never holds pool threads idle waiting.
//
// Beside it, the one-at-a-time batch of the model tools (run_phased_batch): their items share one
// session and its lock, so they run in order on the command's own thread; and the read-ahead
// batch (run_read_ahead_batch) of a model tool whose items read and decode a file first: the
// reading of the next items runs beside the model step of the current one.

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/batch_item.h"
#include "core/cancel.h"
#include "core/ordered_work.h"
#include "core/result.h"

namespace velmora {

// Half the processor count, at least 1 and at most `limit`; 2 when the count cannot be read.
std::size_t half_cpus_capped(std::size_t limit);
std::size_t half_cpus_capped(std::size_t limit, unsigned processor_count);

template <class Request, class Item>
struct BatchFunctions {
  std::function<Item(std::size_t index, const Request& request)> work;
  std::function<Item(std::size_t index, const Request& request)> cancelled;
  std::function<void(const Item& item)> on_item;  // emits the progress event
};

// Throws (after every worker has ended) when a worker failed abnormally; the command then
// answers the panic text of its task. Items already reported stay reported.
template <class Request, class Item>
std::vector<Item> run_bounded_batch_cancellable(std::span<const Request> requests, std::size_t worker_cap,
                                                const CancelFlag& cancel,
                                                const BatchFunctions<Request, Item>& fns) {
  const std::size_t n = requests.size();
  if (n == 0) return {};

  std::vector<std::optional<Item>> slots(n);
  std::mutex slots_mutex;
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;

  auto worker_loop = [&] {
    try {
      for (;;) {
        const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= n) return;
        Item item = is_cancelled(cancel) ? fns.cancelled(i, requests[i]) : fns.work(i, requests[i]);
        if (fns.on_item) fns.on_item(item);
        std::lock_guard lock(slots_mutex);
        slots[i].emplace(std::move(item));
      }
    } catch (...) {
      std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };

  const std::size_t workers = worker_cap == 0 ? 1 : std::min(worker_cap, n);
  {
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    for (std::size_t w = 0; w < workers; ++w) {
      try {
        threads.emplace_back(worker_loop);
      } catch (...) {
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        break;
      }
    }
    // A batch whose threads could not start at all still runs its items here.
    if (threads.empty()) worker_loop();
  }  // joined

  if (failure) std::rethrow_exception(failure);
  std::vector<Item> items;
  items.reserve(n);
  for (auto& slot : slots)
    if (slot) items.push_back(std::move(*slot));
  return items;
}

// The batch of a tool whose per-file work runs to its end once started: each item carries the
// outcome or the failure text, and items not started after a cancel come back cancelled. `Item`
// is the tool's record {index, input, outcome, error, cancelled}; `work` answers a Result.
template <class Request, class Item, class Work>
std::vector<Item> run_file_batch(std::span<const Request> requests, std::size_t worker_cap, const CancelFlag& cancel,
                                 const Work& work, const std::function<void(const Item&)>& emit) {
  BatchFunctions<Request, Item> fns{
      [&work](std::size_t index, const Request& request) {
        Item item{index, request.input, std::nullopt, std::nullopt, false};
        auto outcome = work(request);
        if (outcome) item.outcome = std::move(*outcome);
        else item.error = std::move(outcome).error();
        return item;
      },
      [](std::size_t index, const Request& request) { return Item{index, request.input, std::nullopt, std::nullopt, true}; },
      emit};
  return run_bounded_batch_cancellable<Request, Item>(requests, worker_cap, cancel, fns);
}

// The batch of a model tool whose items are read (a file read and decoded) and then run on the
// model, whose lock lets one item at a time through anyway: `read(index, request)` runs on
// helpers, up to `read_ahead` items beyond the one on the model, each decode under the work
// limiter; `finish(index, request, read_answer)` runs on the calling thread in input order and
// makes the item, which `emit` reports at once. Events and items therefore come in input order,
// and a cancel lets the model step in progress finish: every later item, read or not, comes back
// as `cancelled(index, request)` without its model step.
template <class Request, class Item, class Read, class Finish, class Cancelled>
std::vector<Item> run_read_ahead_batch(std::span<const Request> requests, std::size_t read_ahead,
                                       const CancelFlag& cancel, const Read& read, const Finish& finish,
                                       const Cancelled& cancelled, const std::function<void(const Item&)>& emit) {
  using ReadAnswer = std::invoke_result_t<const Read&, std::size_t, const Request&>;
  using Staged = std::optional<ReadAnswer>;  // none: cancelled before it was read
  std::vector<Item> items;
  items.reserve(requests.size());
  const Status ran = run_ordered<Staged>(
      requests.size(), OrderedWorkOptions{.threads = read_ahead + 1, .window = read_ahead + 1, .helper_bytes = {}},
      [&](std::size_t i) -> Result<Staged> {
        if (is_cancelled(cancel)) return Staged{};
        return Staged{read(i, requests[i])};
      },
      [&](std::size_t i, Staged staged) -> Status {
        Item item =
            !staged || is_cancelled(cancel) ? cancelled(i, requests[i]) : finish(i, requests[i], std::move(*staged));
        if (emit) emit(item);
        items.push_back(std::move(item));
        return {};
      });
  (void)ran;  // neither step answers an error: a failed read is the item's own
  return items;
}

// What a step's end is as a cancellable one: a Result's error stays an error.
template <class T>
Cancellable<T> as_cancellable(Result<T>&& end) {
  if (end) return std::move(*end);
  return std::unexpected<Stop>(std::move(end).error());
}
template <class T>
Cancellable<T> as_cancellable(Cancellable<T>&& end) {
  return std::move(end);
}

template <class Work, class Request>
using PhasedOutcome = typename std::invoke_result_t<const Work&, std::size_t, const Request&>::value_type;

// The batch of a model tool: every request in order on the calling thread, a "running" event
// before each and one "done", "error" or "cancelled" event after it; requests after a cancel are
// cancelled unstarted, and an error seen once the flag is set counts as cancelled (the step was
// interrupted). `Progress` is the tool's event record with at least {index, input, phase,
// outcome, error}; other fields keep their defaults here. `work(index, request)` answers a Result
// or a Cancellable; `input_of(request)` is the path the items and events name.
template <class Progress, class Request, class InputOf, class Work>
std::vector<BatchItem<PhasedOutcome<Work, Request>>> run_phased_batch(
    std::span<const Request> requests, const CancelFlag& cancel, const InputOf& input_of, const Work& work,
    const std::function<void(const Progress&)>& emit) {
  using Outcome = PhasedOutcome<Work, Request>;
  auto event = [&](std::size_t index, const std::string& input, BatchPhase phase) {
    Progress p{};
    p.index = index, p.input = input, p.phase = phase;
    return p;
  };
  std::vector<BatchItem<Outcome>> items;
  items.reserve(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const std::string input(input_of(requests[i]));
    auto cancelled = [&] {
      emit(event(i, input, BatchPhase::Cancelled));
      items.push_back({i, input, std::nullopt, std::nullopt, true});
    };
    if (is_cancelled(cancel)) {
      cancelled();
      continue;
    }
    emit(event(i, input, BatchPhase::Running));
    Cancellable<Outcome> end = as_cancellable(work(i, requests[i]));
    if (end) {
      Progress done = event(i, input, BatchPhase::Done);
      done.outcome = *end;
      emit(done);
      items.push_back({i, input, std::move(*end), std::nullopt, false});
    } else if (was_cancelled(end.error()) || is_cancelled(cancel)) {
      cancelled();
    } else {
      std::string text = std::get<std::string>(std::move(end.error()));
      Progress failed = event(i, input, BatchPhase::Error);
      failed.error = text;
      emit(failed);
      items.push_back({i, input, std::nullopt, std::move(text), false});
    }
  }
  return items;
}

}  // namespace velmora
