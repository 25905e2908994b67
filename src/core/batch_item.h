#pragma once
// One answered request of a batch, as every batch command reports it: its place in the request,
// the input path, and either the tool's outcome, an error text or the cancel mark.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_write.h"

namespace velmora {

template <class Outcome>
struct BatchItem {
  std::size_t index = 0;
  std::string input;
  std::optional<Outcome> outcome;
  std::optional<std::string> error;
  bool cancelled = false;
};

// Where one item of a one-at-a-time batch stands, as its progress events say.
enum class BatchPhase { Running, Done, Error, Cancelled };

namespace json {
template <>
struct EnumNames<BatchPhase> {
  static constexpr std::array<std::string_view, 4> names = {"running", "done", "error", "cancelled"};
};
template <class Outcome>
struct Record<BatchItem<Outcome>> {
  using B = BatchItem<Outcome>;
  static constexpr auto fields = std::tuple{field("index", &B::index), field("input", &B::input),
                                            field("outcome", &B::outcome), field("error", &B::error),
                                            field("cancelled", &B::cancelled)};
};
}  // namespace json

}  // namespace velmora
