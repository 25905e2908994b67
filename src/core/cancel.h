#pragma once
// Cancel flags and the registry through which the cancel commands reach a running batch.

#include <atomic>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/result.h"

namespace velmora {

// Shared between a batch, its workers and whoever may cancel it. Starts false, is set once and
// never reset; a later run always gets a new flag. Relaxed ordering: it carries no data.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

inline CancelFlag make_cancel_flag() { return std::make_shared<std::atomic<bool>>(false); }

inline bool is_cancelled(const CancelFlag& flag) {
  return flag && flag->load(std::memory_order_relaxed);
}

// A step stopped by its cancel flag. No failure: a batch reports the item as cancelled; a single
// command, which has no flag, never sees one (as_result answers "cancelled" if it did).
struct Cancelled {};

// Why a cancellable step has no value: its error text, or Cancelled.
using Stop = std::variant<std::string, Cancelled>;

// What a step that watches a cancel flag ends with. `return fail("...")` and TRY of a Result work
// in a function answering it; `return stopped();` ends it as cancelled; TRY_STEP passes on the
// stop of an inner Cancellable step.
template <class T>
using Cancellable = std::expected<T, Stop>;

inline std::unexpected<Stop> stopped() { return std::unexpected<Stop>(Cancelled{}); }
inline bool was_cancelled(const Stop& stop) { return std::holds_alternative<Cancelled>(stop); }
// The error text, or "cancelled".
inline std::string stop_text(const Stop& stop) {
  return was_cancelled(stop) ? std::string("cancelled") : std::get<std::string>(stop);
}

template <class T>
Result<T> as_result(Cancellable<T>&& end) {
  if (end) return std::move(*end);
  return fail(stop_text(end.error()));
}

// A batch item's three fields from its step's end: the outcome, the error text, or cancelled.
template <class T>
void settle(Cancellable<T>&& end, std::optional<T>& outcome, std::optional<std::string>& error, bool& cancelled) {
  if (end) outcome = std::move(*end);
  else if (was_cancelled(end.error())) cancelled = true;
  else error = std::get<std::string>(std::move(end.error()));
}

class BatchCancelManager;

// Ends the registration made by `BatchCancelManager::begin` when it goes out of scope, but only
// while the registry still holds this guard's own flag.
class BatchCancelGuard {
 public:
  BatchCancelGuard(BatchCancelManager& registry, std::string key, CancelFlag flag)
      : registry_(&registry), key_(std::move(key)), flag_(std::move(flag)) {}
  BatchCancelGuard(BatchCancelGuard&& other) noexcept
      : registry_(std::exchange(other.registry_, nullptr)),
        key_(std::move(other.key_)),
        flag_(std::move(other.flag_)) {}
  BatchCancelGuard& operator=(BatchCancelGuard&&) = delete;
  BatchCancelGuard(const BatchCancelGuard&) = delete;
  ~BatchCancelGuard();

 private:
  BatchCancelManager* registry_;
  std::string key_;
  CancelFlag flag_;
};

struct BatchRun {
  CancelFlag flag;
  BatchCancelGuard guard;
};

class BatchCancelManager {
 public:
  // Registers a fresh flag under key, replacing (not setting) whatever flag was there.
  BatchRun begin(std::string_view key);
  // Sets the flag registered under key; false when none is registered.
  bool cancel(std::string_view key);

 private:
  friend class BatchCancelGuard;
  void release(const std::string& key, const CancelFlag& flag);

  std::mutex mutex_;
  std::map<std::string, CancelFlag, std::less<>> flags_;
};

// The keys of the nine cancellable batch tools.
namespace cancel_keys {
inline constexpr std::string_view compress = "compress";
inline constexpr std::string_view convert = "convert";
inline constexpr std::string_view resize = "resize";
inline constexpr std::string_view rotate = "rotate";
inline constexpr std::string_view watermark = "watermark";
inline constexpr std::string_view split = "split";
inline constexpr std::string_view face_mosaic = "face-mosaic";
inline constexpr std::string_view exif_clean = "exif-clean";
inline constexpr std::string_view exif_inspect = "exif-inspect";
}  // namespace cancel_keys

}  // namespace velmora

// Propagates a Cancellable's stop (its error or Cancelled), yielding its value otherwise.
#define TRY_STEP(...)                                                               \
  ({                                                                                \
    auto&& velmora_step_result_ = (__VA_ARGS__);                                    \
    if (!velmora_step_result_)                                                      \
      return std::unexpected<::velmora::Stop>(std::move(velmora_step_result_).error()); \
    std::move(velmora_step_result_).value();                                        \
  })
