#pragma once
// The split tool: cut positions, one image into tiles, and the cancellable batch.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/cancel.h"
#include "core/ordered_work.h"
#include "core/result.h"
#include "split/request.h"

namespace velmora::split {

inline constexpr std::string_view kProgressEvent = "velmora://split-progress";
inline constexpr std::size_t kWorkerLimit = 3;
inline constexpr std::uint32_t kMaxSplitCount = 20;
inline constexpr std::uint32_t kMaxTiles = 400;

// Offsets along one axis: 0 first, the axis length last; tile k spans [cuts[k], cuts[k + 1]).
using Cuts = std::vector<std::uint32_t>;

// `count` near-equal parts of `length`, rounded to the nearest offset with halves up.
Result<Cuts> grid_cut_positions(std::uint32_t length, std::uint32_t count);
// A cut every `tile` pixels, the last tile holding the rest; no size means one tile.
Result<Cuts> fixed_cut_positions(std::uint32_t length, std::optional<std::uint32_t> tile);

// Decodes the input once and writes every tile in reading order; blocking. Tiles are encoded
// on up to `threads` threads, as many as the work limiter allows.
Result<SplitOutcome> split_file(const SplitRequest& request, std::size_t threads = processor_count());

// Runs the requests on the batch driver; emit is called with each finished item.
std::vector<SplitBatchItem> split_batch_cancellable(const std::vector<SplitRequest>& requests, const CancelFlag& cancel,
                                                    const std::function<void(const SplitBatchItem&)>& emit);

}  // namespace velmora::split
