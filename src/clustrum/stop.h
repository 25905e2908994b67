#pragma once
// The tracing library's internal stops. A stop is a fault the tracer cannot step past (a label
// counter that would overflow, a walk that cannot go on, an index outside an image); it ends the
// whole trace with its fixed text. Thrown deep inside the library and caught once at the trace's
// entry point (pathsmith::convert), which turns it into an error value: nothing above that point
// sees an exception.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace velmora::clustrum {

struct Stop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void stop(const std::string& text) { throw Stop(text); }

// "index out of bounds: {index} >= {size}"
[[noreturn]] void stop_out_of_bounds(std::size_t index, std::size_t size);

// Unsigned division that stops on a zero divisor instead of trapping.
std::uint32_t checked_div(std::uint32_t a, std::uint32_t b);

}  // namespace velmora::clustrum
