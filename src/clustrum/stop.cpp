/*
 * Formats the bounds message and checks divisors; both failures leave by throwing Stop, not
 * through a return value.
 */
#include "clustrum/stop.h"

#include <cstdint>

#include <fmt/format.h>

namespace velmora::clustrum {

void stop_out_of_bounds(std::size_t index, std::size_t size) {
  stop(fmt::format("index out of bounds: {} >= {}", index, size));
}

std::uint32_t checked_div(std::uint32_t a, std::uint32_t b) {
  if (b == 0) stop("attempt to divide by zero");
  return a / b;
}

}  // namespace velmora::clustrum
