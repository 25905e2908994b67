#pragma once
// The flag through which a run is told to stop.

#include <atomic>
#include <memory>

namespace velmora {

// Shared between a batch, its workers and whoever may cancel it. Starts false, is set once and
// never reset; a later run always gets a new flag. Relaxed ordering: it carries no data.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

inline CancelFlag make_cancel_flag() { return std::make_shared<std::atomic<bool>>(false); }

inline bool is_cancelled(const CancelFlag& flag) { return flag && flag->load(std::memory_order_relaxed); }

}  // namespace velmora
