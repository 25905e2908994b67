#pragma once
// The cancel flag of the item a thread works on, for the loops deep inside one item (decode,
// resample, encode) that look at it between rows, so that a cancel stops a large image midway
// instead of after it, without a flag in every signature. A batch sets it around each item; the
// parallel loops hand it on to their helpers. Without a scope nothing is ever cancelled.

#include <atomic>
#include <memory>

namespace velmora {

// The same flag as core/cancel.h's, spelt here so that low-level headers need not take in the
// batch machinery's names.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

class CancelScope {
 public:
  explicit CancelScope(CancelFlag flag);
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;
  ~CancelScope();

 private:
  CancelFlag previous_;
};

// The flag of this thread's scope (empty without one), to hand to helper threads.
const CancelFlag& current_cancel_flag();
// Whether this thread's item has been cancelled.
bool cancel_requested();

// The error text of a row loop stopped by its item's cancel (these loops answer a Result, not the
// typed stop); the batch that set the scope counts such an error as cancelled.
inline constexpr const char* kCancelledText = "cancelled";

}  // namespace velmora
