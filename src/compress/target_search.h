#pragma once
// The target-size search: a bounded binary search over qualities 10..100 for the highest quality
// whose output fits, re-encoding the same raster; the quality-10 output with a warning when
// nothing fits.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/result.h"

namespace velmora::compress {

inline constexpr int kMinQuality = 10;
inline constexpr int kMaxQuality = 100;
inline constexpr int kMaxSearchEncodes = 7;

// Encoded must have a `bytes` member (a byte vector).
template <class Encoded>
struct TargetResult {
  Encoded encoded;
  std::uint8_t quality = kMinQuality;
};

// encode(quality) -> Result<Encoded>.
template <class Encoded, class Encode>
Result<TargetResult<Encoded>> search_quality_for_target(Encode&& encode, std::uint64_t target,
                                                        std::vector<std::string>& warnings) {
  int lo = kMinQuality, hi = kMaxQuality, encodes = 0;
  std::optional<TargetResult<Encoded>> best;
  std::optional<Encoded> at_min;  // kept only when it did not fit
  while (lo <= hi && encodes < kMaxSearchEncodes) {
    const int mid = (lo + hi) / 2;
    Result<Encoded> out = encode(static_cast<std::uint8_t>(mid));
    ++encodes;
    if (!out) return fail(std::move(out).error());
    if (out->bytes.size() <= target) {
      best = TargetResult<Encoded>{std::move(*out), static_cast<std::uint8_t>(mid)};
      lo = mid + 1;
    } else if (mid == kMinQuality) {
      at_min = std::move(*out);
      hi = kMinQuality - 1;
    } else {
      hi = mid - 1;
    }
  }
  if (best) return std::move(*best);
  if (!at_min) {
    Result<Encoded> out = encode(static_cast<std::uint8_t>(kMinQuality));
    if (!out) return fail(std::move(out).error());
    at_min = std::move(*out);
  }
  if (at_min->bytes.size() > target) {
    warnings.push_back(fmt::format("target size is not reachable: smallest output is {} bytes at quality {}",
                                   at_min->bytes.size(), kMinQuality));
  }
  return TargetResult<Encoded>{std::move(*at_min), static_cast<std::uint8_t>(kMinQuality)};
}

}  // namespace velmora::compress
