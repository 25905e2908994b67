/*
 * Drives the search for the highest quality whose output fits a byte target, using a fake encoder
 * of predictable size. The encoder logs the qualities it is asked for, so the tests pin the path
 * of the search as well as its result, its warnings and its stop on failure.
 */
#include <gtest/gtest.h>

#include "compress/target_search.h"

namespace velmora::test {
namespace {

struct Encoded {
  std::vector<std::uint8_t> bytes;
};

// An encoder whose output grows with quality (10 bytes per quality step) and that records calls.
struct FakeEncoder {
  std::vector<int> calls;
  // No quality equals -1, so the encoder succeeds unless a test sets this.
  int fail_at = -1;
  Result<Encoded> operator()(std::uint8_t q) {
    // Logged before the failure check, so a failing call appears in the list too.
    calls.push_back(q);
    if (q == fail_at) return fail("encoder broke");
    return Encoded{std::vector<std::uint8_t>(q * 10)};
  }
};

TEST(TargetSearch, VisitsTheDocumentedQualities) {
  struct Case {
    std::uint64_t target;
    std::vector<int> calls;
    int quality;
    bool warned;
  };
  // The search halves the range 10 to 100, rounding down. For target 550, quality 55 gives exactly
  // 550 bytes and fits, so 56 to 100 is tried next: 78, 66, 60, 57 and 56 are all too large, and
  // the earlier 55 is the answer.
  const std::vector<Case> cases = {
      {1'000'000, {55, 78, 89, 95, 98, 99, 100}, 100, false},  // everything fits
      {1, {55, 32, 20, 14, 11, 10}, 10, true},                   // nothing fits
      {0, {55, 32, 20, 14, 11, 10}, 10, true},
      {550, {55, 78, 66, 60, 57, 56}, 55, false},                // exactly the quality-55 size fits
      {100, {55, 32, 20, 14, 11, 10}, 10, false},                // quality 10 fits exactly
  };
  for (const auto& c : cases) {
    FakeEncoder enc;
    std::vector<std::string> warnings;
    // Passing a reference keeps the log in enc; a copied encoder would leave enc.calls empty.
    auto r = compress::search_quality_for_target<Encoded>(std::ref(enc), c.target, warnings);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(enc.calls, c.calls) << c.target;
    EXPECT_EQ(r->quality, c.quality) << c.target;
    EXPECT_EQ(!warnings.empty(), c.warned) << c.target;
  }
}

TEST(TargetSearch, UnreachableTargetWarnsWithTheSmallestSize) {
  FakeEncoder enc;
  std::vector<std::string> warnings = {"earlier"};
  auto r = compress::search_quality_for_target<Encoded>(std::ref(enc), 1, warnings);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->encoded.bytes.size(), 100u);
  // The warning is appended after those already there, and the smallest encoding is still
  // returned: 10 * 10 = 100 bytes.
  EXPECT_EQ(warnings, (std::vector<std::string>{"earlier", "target size is not reachable: smallest output is 100 bytes at quality 10"}));
}

TEST(TargetSearch, EncoderFailureEndsTheSearch) {
  FakeEncoder enc;
  enc.fail_at = 55;
  std::vector<std::string> warnings;
  auto r = compress::search_quality_for_target<Encoded>(std::ref(enc), 500, warnings);
  EXPECT_EQ(r.error(), "encoder broke");
  EXPECT_EQ(enc.calls, std::vector<int>{55});
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace velmora::test
