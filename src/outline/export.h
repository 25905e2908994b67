#pragma once
// Files from a prepared image and a style: one export of a batch, written as JPEG, PNG or WebP
// (always PNG on a transparent background), and the PNG bytes of a clipboard picture. Both take
// the cached preparation when the interface made one with the same settings, else prepare for this
// call alone (nothing stored, no previews).

#include <filesystem>
#include <optional>

#include "core/cancel.h"
#include "core/result.h"
#include "imaging/image.h"
#include "outline/manager.h"
#include "outline/request.h"
#include "removebg/manager.h"

namespace velmora::outline {

// Stops as cancelled at the checks before and after the preparation and after encoding.
Cancellable<OutlineExportOutcome> export_outline_file(OutlineManager& manager, removebg::RemoveBgManager& removebg,
                                                      const std::optional<std::filesystem::path>& model,
                                                      const OutlineExportRequest& request, const CancelFlag& cancel);

Result<imaging::Bytes> render_for_clipboard(OutlineManager& manager, removebg::RemoveBgManager& removebg,
                                            const std::optional<std::filesystem::path>& model,
                                            const OutlineCopyRequest& request);

// "clipboard-{n}.png", numbered with the previews.
std::string clipboard_file_name();

}  // namespace velmora::outline
