/*
 * Bounds concurrent work by a number of slots and a total of declared bytes. A caller acquires a
 * Permit, waiting if need be, and the permit's release gives back what it took and wakes the
 * waiters. The counters and the per-thread tally of held permits share one mutex; the tally lets a
 * thread that already holds a permit take more without waiting.
 */
#include "core/work_limiter.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

namespace velmora {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator owns the heap: glibc's arenas are not in use, and trimming them
// reads state that was never set up.
constexpr bool kTrimHeap = false;
#else
constexpr bool kTrimHeap = true;
#endif

std::uint64_t available_memory_bytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  // Reads name, number and unit together, relying on each line having all three up to the wanted
  // one; if it is not found, the free page count serves instead.
  while (meminfo >> key >> kib >> unit)
    if (key == "MemAvailable:") return kib * 1024;
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long page = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page) : 0;
}

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // Empty text, zero and trailing characters all give the fallback: "8" is taken, "8x" is not.
  return end && *end == '\0' && value > 0 ? value : fallback;
}

WorkLimiter::Limits machine_limits() {
  const std::size_t processors = std::max(2u, std::thread::hardware_concurrency());
  // Half the available memory, but at least 1 GiB: 16 GiB available gives 8 GiB, and an unknown
  // amount, reported as 0, gives 1 GiB.
  const std::uint64_t budget = std::max<std::uint64_t>(std::uint64_t{1} << 30, available_memory_bytes() / 2);
  return {static_cast<std::size_t>(env_number("VELMORA_IMAGE_SLOTS", processors)),
          env_number("VELMORA_IMAGE_MEMORY_MB", budget >> 20) << 20};
}

}  // namespace

WorkLimiter::WorkLimiter(Limits limits) : limits_{std::max<std::size_t>(1, limits.slots), limits.budget_bytes} {}

WorkLimiter& WorkLimiter::global() {
  static WorkLimiter limiter(machine_limits());
  return limiter;
}

bool WorkLimiter::fits(std::uint64_t bytes) const {
  // With no slot taken, a job is admitted whatever its size, so a waiter cannot be stuck once all
  // others finish.
  if (in_use_ == 0) return true;
  // With 4 slots and a budget of 1000, two jobs using 700 leave room for one of 300, while one of
  // 301 waits.
  return in_use_ < limits_.slots && bytes_in_use_ + bytes <= limits_.budget_bytes;
}

// Call with mutex_ held. A nested permit takes no slot, yet its bytes are added, so the total may
// pass the budget and hold back other threads.
WorkLimiter::Permit WorkLimiter::grant(std::uint64_t bytes, bool nested) {
  const auto thread = std::this_thread::get_id();
  if (!nested) {
    ++in_use_;
    peak_ = std::max(peak_, in_use_);
  }
  bytes_in_use_ += bytes;
  ++held_by_thread_[thread];
  return Permit(this, bytes, !nested, thread);
}

WorkLimiter::Permit WorkLimiter::acquire(std::uint64_t bytes) {
  bytes = std::min(bytes, limits_.budget_bytes);  // the largest job counts as the whole budget
  std::unique_lock lock(mutex_);
  const auto held = held_by_thread_.find(std::this_thread::get_id());
  const bool nested = held != held_by_thread_.end() && held->second > 0;
  // A thread holding a permit must not wait here: the room it needs might come only from its own
  // permit, and it would block for ever.
  if (!nested && !fits(bytes)) {
    ++waiting_;
    freed_.wait(lock, [&] { return fits(bytes); });
    --waiting_;
  }
  return grant(bytes, nested);
}

WorkLimiter::Permit WorkLimiter::try_acquire(std::uint64_t bytes) {
  bytes = std::min(bytes, limits_.budget_bytes);
  std::lock_guard lock(mutex_);
  const auto held = held_by_thread_.find(std::this_thread::get_id());
  const bool nested = held != held_by_thread_.end() && held->second > 0;
  if (!nested && !fits(bytes)) return {};
  return grant(bytes, nested);
}

std::size_t WorkLimiter::peak_in_use() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

std::size_t WorkLimiter::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void WorkLimiter::release(std::uint64_t bytes, bool counted, std::thread::id thread) {
  {
    std::lock_guard lock(mutex_);
    // Uses the thread that acquired the permit, not the current one, as a permit may be moved and
    // dropped elsewhere.
    if (auto held = held_by_thread_.find(thread); held != held_by_thread_.end() && --held->second == 0)
      held_by_thread_.erase(held);
    // Clamped so that the unsigned total cannot wrap below zero.
    bytes_in_use_ -= std::min(bytes, bytes_in_use_);
    if (counted) --in_use_;
  }
  // Wakes all waiters because they ask for different sizes; one that still does not fit might
  // otherwise absorb the only wake-up.
  freed_.notify_all();
  // What a finished job freed goes back to the system now: the allocator would keep it in
  // scattered free chunks of its arenas, and the next jobs would not fill the same holes. The
  // empty slots a parallel loop's helpers borrow hold no pixels and end many times a pass.
  if (kTrimHeap && counted && bytes > 0) ::malloc_trim(0);
}

WorkLimiter::Permit::Permit(Permit&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), bytes_(other.bytes_), counted_(other.counted_), thread_(other.thread_) {}

WorkLimiter::Permit& WorkLimiter::Permit::operator=(Permit&& other) noexcept {
  if (this != &other) {
    // Gives back the permit held so far before its fields are overwritten.
    release();
    owner_ = std::exchange(other.owner_, nullptr);
    bytes_ = other.bytes_;
    counted_ = other.counted_;
    thread_ = other.thread_;
  }
  return *this;
}

WorkLimiter::Permit::~Permit() { release(); }

void WorkLimiter::Permit::release() {
  // Clearing owner_ first makes a second release, or the destructor after an explicit one, do
  // nothing.
  if (owner_) std::exchange(owner_, nullptr)->release(bytes_, counted_, thread_);
}

}  // namespace velmora
