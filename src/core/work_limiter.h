#pragma once
// One bound on the image work in flight across the whole process. Every decode, and every canvas
// a tool composes, takes a permit for the time its raster lives: at most `slots` permits at once (the processors) and,
// together, no more than `budget_bytes` of estimated pixel memory. Independent commands therefore queue instead of all
// decoding at once, while batches keep their own worker caps inside the bound.
//
// A thread that already holds a permit is never made to wait for another (a tool that decodes
// a second image, a mark or a slot, would otherwise wait on itself), and a job larger than the
// whole budget still runs once it is the only one.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace velmora {

class WorkLimiter {
 public:
  struct Limits {
    std::size_t slots = 1;
    std::uint64_t budget_bytes = 0;
  };

  class Permit {
   public:
    Permit() = default;
    Permit(Permit&& other) noexcept;
    Permit& operator=(Permit&& other) noexcept;
    ~Permit();
    explicit operator bool() const { return owner_ != nullptr; }
    // The estimated bytes it holds (the budget at most); 0 when empty.
    std::uint64_t bytes() const { return owner_ ? bytes_ : 0; }

   private:
    friend class WorkLimiter;
    Permit(WorkLimiter* owner, std::uint64_t bytes, bool counted, std::thread::id thread)
        : owner_(owner), bytes_(bytes), counted_(counted), thread_(thread) {}
    void release();
    WorkLimiter* owner_ = nullptr;
    std::uint64_t bytes_ = 0;
    bool counted_ = false;    // took a slot (false for a permit nested in another on its thread)
    std::thread::id thread_;  // the thread that asked for it
  };

  explicit WorkLimiter(Limits limits);
  WorkLimiter(const WorkLimiter&) = delete;
  WorkLimiter& operator=(const WorkLimiter&) = delete;

  // The process's limiter: processors and half the memory available at first use;
  // VELMORA_IMAGE_SLOTS and VELMORA_IMAGE_MEMORY_MB set them instead.
  static WorkLimiter& global();

  // Waits until the job fits, then holds its share until the permit is dropped.
  Permit acquire(std::uint64_t bytes);
  // The same share when it fits now, else an empty permit: for optional helpers of a job that
  // already runs, which must never wait while that job holds its own permit.
  Permit try_acquire(std::uint64_t bytes);

  Limits limits() const { return limits_; }
  // The most permits held at once so far, and the threads waiting now (for tests and benches).
  std::size_t peak_in_use() const;
  std::size_t waiting() const;

 private:
  void release(std::uint64_t bytes, bool counted, std::thread::id thread);
  bool fits(std::uint64_t bytes) const;            // with the mutex held
  Permit grant(std::uint64_t bytes, bool nested);  // with the mutex held

  const Limits limits_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t in_use_ = 0;
  std::size_t peak_ = 0;
  std::size_t waiting_ = 0;
  std::uint64_t bytes_in_use_ = 0;
  std::unordered_map<std::thread::id, std::size_t> held_by_thread_;
};

// The estimated memory of decoding, working on and encoding an image of w × h pixels: the
// decoded raster (4 bytes a pixel), about as much again for what the work makes of it, and the
// encoder's own buffers (a JPEG encoder's colour copy and whole-image coefficients, some 6 bytes
// a pixel, the most of our encoders).
constexpr std::uint64_t image_work_bytes(std::uint64_t w, std::uint64_t h) {
  const unsigned __int128 bytes = static_cast<unsigned __int128>(w) * h * (4 + 4 + 6);
  return bytes > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
}

}  // namespace velmora
