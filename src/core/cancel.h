#pragma once
// The typed stop of a cancellable step: a step that sees its cancel flag ends as Cancelled, never
// with an error text, from where it sees the flag up to the batch that reports the item.

#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/cancel_flag.h"
#include "core/result.h"

namespace velmora {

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
  if (!end) return fail(stop_text(end.error()));
  if constexpr (std::is_void_v<T>) return {};
  else return std::move(*end);
}

// A batch item's three fields from its step's end: the outcome, the error text, or cancelled.
template <class T>
void settle(Cancellable<T>&& end, std::optional<T>& outcome, std::optional<std::string>& error, bool& cancelled) {
  if (end) outcome = std::move(*end);
  else if (was_cancelled(end.error())) cancelled = true;
  else error = std::get<std::string>(std::move(end.error()));
}

// As settle, for a batch whose steps' inner loops may fail midway when a cancel interrupts them:
// an error seen once `cancel` is set counts as cancelled too.
template <class T>
void settle_interrupted(Cancellable<T>&& end, const CancelFlag& cancel, std::optional<T>& outcome,
                        std::optional<std::string>& error, bool& cancelled) {
  if (!end && is_cancelled(cancel)) cancelled = true;
  else settle(std::move(end), outcome, error, cancelled);
}

}  // namespace velmora

// Propagates a Cancellable's stop (its error or Cancelled), yielding its value otherwise.
#define TRY_STEP(...)                                                                                            \
  ({                                                                                                             \
    auto&& velmora_step_result_ = (__VA_ARGS__);                                                                 \
    if (!velmora_step_result_) return std::unexpected<::velmora::Stop>(std::move(velmora_step_result_).error()); \
    std::move(velmora_step_result_).value();                                                                     \
  })
