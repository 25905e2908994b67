#pragma once
// The white-background batch: each file's prepared cut-out (from the cache, or made now) placed
// on its canvas and written, strictly one after another, with a "running" event before each file
// and one "done", "error" or "cancelled" event after it.

#include <functional>
#include <optional>
#include <vector>

#include "core/cancel.h"
#include "whitebg/prepare.h"

namespace velmora::whitebg {

// One file. Stops as cancelled at the checks before and after the preparation, after the shadow
// and before encoding; nothing is written before the final step.
Cancellable<WhiteBgOutcome> process_white_bg_file(WhiteBgManager& manager, const ModelContext& model,
                                                  const WhiteBgRequest& request, const CancelFlag& cancel);

struct ResolvedRequest {
  WhiteBgRequest request;
  std::optional<std::filesystem::path> model;  // only for an automatic cutout
};

// Every request in order on the calling thread; `emit` receives each progress event.
std::vector<WhiteBgBatchItem> white_bg_batch(WhiteBgManager& manager, removebg::RemoveBgManager& remover,
                                             const std::vector<ResolvedRequest>& requests,
                                             const std::optional<std::filesystem::path>& coreml_cache,
                                             const CancelFlag& cancel,
                                             const std::function<void(const WhiteBgProgress&)>& emit);

}  // namespace velmora::whitebg
