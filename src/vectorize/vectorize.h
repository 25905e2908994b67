#pragma once
// The work of the vectorize commands: a numbered preview file, an export, the SVG text for the
// clipboard.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"
#include "vectorize/manager.h"
#include "vectorize/request.h"

namespace velmora::vectorize {

Result<VectorizePreviewResult> preview_file(VectorizeManager& manager, const std::filesystem::path& preview_dir,
                                            const VectorizePreviewRequest& request);
Result<VectorizeExportResult> export_file(const VectorizeExportRequest& request);

// Puts text on the clipboard; the error is the whole answer text.
using ClipboardWriter = std::function<Status(const std::string& text)>;
// The stored preview's text, else a new trace of the request (not stored).
Status copy_svg_code(VectorizeManager& manager, const std::optional<VectorizePreviewRequest>& request,
                     const ClipboardWriter& clipboard);

}  // namespace velmora::vectorize
