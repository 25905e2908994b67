#pragma once
// The slot a tool's run holds while it works: who may start, whose flag the cancel command sets,
// and the guard whose drop frees the slot. Each tool's manager holds its own; a tool picks how a
// second run is met: refused with the tool's own text, allowed to stop the running one and take
// its place, or (a file batch) let go on out of reach while the new one takes the slot.

#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "core/cancel_flag.h"
#include "core/result.h"

namespace velmora {

class RunSlot;

// Holds a slot for one run. Dropping it empties the slot only while the slot still holds this
// run's own flag: a newer run that took the slot keeps it.
class RunGuard {
 public:
  RunGuard(RunSlot& slot, CancelFlag flag) : slot_(&slot), flag_(std::move(flag)) {}
  RunGuard(RunGuard&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)), flag_(std::move(other.flag_)) {}
  RunGuard& operator=(RunGuard&&) = delete;
  RunGuard(const RunGuard&) = delete;
  ~RunGuard();

  const CancelFlag& flag() const { return flag_; }

 private:
  RunSlot* slot_;
  CancelFlag flag_;
};

class RunSlot {
 public:
  RunSlot() = default;
  RunSlot(const RunSlot&) = delete;
  RunSlot& operator=(const RunSlot&) = delete;

  // One run at a time: fails with `busy_text` while a run holds the slot.
  Result<RunGuard> claim(std::string_view busy_text);
  // The newest run wins: the running one's flag is set and the slot is the new run's.
  RunGuard supersede();
  // The slot is the new run's; the running one goes on unflagged, out of reach of cancel.
  RunGuard take_over();

  // Sets the running run's flag (it keeps the slot until its guard goes); false when none runs.
  bool cancel();
  bool running() const;

 private:
  friend class RunGuard;
  RunGuard install(bool stop_previous);
  void release(const CancelFlag& flag);

  mutable std::mutex mutex_;
  CancelFlag current_;
};

// The run slot of a file-batch tool: a batch started while another runs takes the slot over, the
// earlier one going on out of reach, so that cancel always reaches the newest.
class FileBatchSlot {
 public:
  RunGuard begin() { return slot_.take_over(); }
  // Sets the newest batch's flag; false when none runs.
  bool cancel() { return slot_.cancel(); }

 private:
  RunSlot slot_;
};

}  // namespace velmora
