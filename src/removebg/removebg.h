#pragma once
// The background-removal batch: each file decoded, cut out on the manager's session and written
// as a PNG with a transparent background, strictly one after another, with a "running" event
// before each file and one "done", "error" or "cancelled" event after it.

#include <filesystem>
#include <functional>
#include <vector>

#include "core/cancel.h"
#include "core/result.h"
#include "removebg/manager.h"
#include "removebg/request.h"

namespace velmora::removebg {

// One file. Stops as cancelled when the flag is set before or right after the inference;
// nothing is written before the final step.
Cancellable<RemoveBgOutcome> remove_bg_file_with_manager(RemoveBgManager& manager, const std::filesystem::path& model,
                                                         const RemoveBgRequest& request, const CancelFlag& cancel);

struct ResolvedRequest {
  RemoveBgRequest request;
  std::filesystem::path model;
};

// Every request in order on the calling thread; `emit` receives each progress event.
std::vector<RemoveBgBatchItem> remove_bg_batch(RemoveBgManager& manager, const std::vector<ResolvedRequest>& requests,
                                               const CancelFlag& cancel,
                                               const std::function<void(const RemoveBgProgress&)>& emit);

}  // namespace velmora::removebg
