/*
 * Chooses how many workers a batch may use from the processor count.
 */
#include "core/batch.h"

#include <algorithm>
#include <thread>

namespace velmora {

std::size_t half_cpus_capped(std::size_t limit, unsigned processor_count) {
  if (processor_count == 0) return 2;
  // With a limit of 3, 8 processors give 4, cut to 3, and 1 processor gives 0, raised to 1. A
  // limit of 0 counts as 1, because clamp needs an upper bound no smaller than the lower.
  return std::clamp<std::size_t>(processor_count / 2, 1, std::max<std::size_t>(limit, 1));
}

std::size_t half_cpus_capped(std::size_t limit) {
  return half_cpus_capped(limit, std::thread::hardware_concurrency());
}

}  // namespace velmora
