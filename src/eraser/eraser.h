#pragma once
// The work of the eraser's commands on the manager's open image session: loading an image,
// erasing painted strokes, stepping back and forth through the edits, resetting, exporting, and
// rendering the picture for the clipboard.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "eraser/inpaint.h"
#include "eraser/manager.h"
#include "eraser/request.h"

namespace velmora::eraser {

// Replaces the open session with one for `path`. `order` numbers the load by when it was asked
// for (0: now); a load that a newer one has begun after fails with kLoadSupersededText and opens
// nothing.
Result<EraserLoadResult> load_image_session(EraserManager& manager, const std::string& path, std::uint64_t order = 0);

// Inference runs without the session's lock; the edit is committed only when the session is still
// the one the erase started on, unchanged meanwhile.
Result<EraserApplyResult> apply_erase(EraserManager& manager, const std::filesystem::path& model,
                                      const std::filesystem::path& preview_dir, const EraserApplyRequest& request);
// The same on any inference step; `provider` names what ran the last one.
Result<EraserApplyResult> apply_erase_with(EraserManager& manager, const InferenceStep& infer,
                                           const std::function<std::string()>& provider,
                                           const std::filesystem::path& preview_dir, const EraserApplyRequest& request);

Result<EraserApplyResult> undo_step(EraserManager& manager, const std::filesystem::path& preview_dir,
                                    std::string_view session_id);
Result<EraserApplyResult> redo_step(EraserManager& manager, const std::filesystem::path& preview_dir,
                                    std::string_view session_id);
Result<EraserApplyResult> reset_session(EraserManager& manager, std::string_view session_id);

Result<EraserExportResult> export_image(EraserManager& manager, const EraserExportRequest& request);

// The current image as PNG bytes, for the clipboard.
Result<imaging::Bytes> render_for_clipboard(EraserManager& manager, std::string_view session_id);

}  // namespace velmora::eraser
