// Independent steps on several threads: results in their own places, and the failure a single
// thread would have met first.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/ordered_work.h"

namespace velmora {
namespace {

TEST(ForEachOrdered, ResultsKeepTheirPlaceAndTheFirstFailureIsReported) {
  std::vector<std::size_t> squares(1000);
  for_each_ordered(squares.size(), [&](std::size_t i) { squares[i] = i * i; });
  for (std::size_t i = 0; i < squares.size(); ++i) ASSERT_EQ(squares[i], i * i);

  for (int round = 0; round < 20; ++round) {
    try {
      for_each_ordered(400, [](std::size_t i) {
        if (i % 97 == 13) throw std::runtime_error("piece " + std::to_string(i));
      });
      FAIL() << "a failing piece must be reported";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "piece 13");
    }
  }
  for_each_ordered(0, [](std::size_t) { FAIL(); });
}

}  // namespace
}  // namespace velmora
