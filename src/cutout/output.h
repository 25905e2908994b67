#pragma once
// The cutout's pictures: the refine preview of the part of the image in view (a PNG file in the
// preview folder, superseded by a newer request), export of the whole image at full size as
// JPEG, PNG or WebP, and the PNG rendered for the clipboard.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/result.h"
#include "cutout/manager.h"
#include "cutout/request.h"
#include "imaging/image.h"

namespace velmora::cutout {

using OptionalDir = std::optional<std::filesystem::path>;

Result<CutoutRefineResult> refine_matte_preview(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                                const std::filesystem::path& matte_model,
                                                const std::filesystem::path& preview_dir,
                                                const OptionalDir& coreml_cache, const CutoutRefineRequest& request);

struct RenderedCutout {
  imaging::Bytes bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
Result<RenderedCutout> render_cutout(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                     const std::filesystem::path& matte_model, const CutoutExportRequest& request);

Result<CutoutExportResult> export_cutout(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                         const std::filesystem::path& matte_model, const OptionalDir& coreml_cache,
                                         const CutoutExportRequest& request);

// The PNG for the clipboard, whatever format the request names.
Result<imaging::Bytes> render_cutout_for_clipboard(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                                   const std::filesystem::path& matte_model,
                                                   const OptionalDir& coreml_cache, const CutoutExportRequest& request);
// "clipboard-{n}.png", numbered by the counter the sessions and previews share.
std::string clipboard_file_name(CutoutManager& manager);

}  // namespace velmora::cutout
