#pragma once
// Preparing an image: read, decode, cut out (or take as it is) and crop once, kept in the
// manager's cache so that later exports of the unchanged file run no model; the preparation
// command also writes a preview PNG of the cut-out for the interface.

#include <filesystem>
#include <optional>

#include "core/result.h"
#include "whitebg/manager.h"
#include "whitebg/request.h"

namespace velmora::removebg {
class RemoveBgManager;
}

namespace velmora::whitebg {

inline constexpr std::uint32_t kPreviewSide = 1024;

struct ModelContext {
  removebg::RemoveBgManager* remover = nullptr;
  std::optional<std::filesystem::path> model;         // needed only with autoCutout
  std::optional<std::filesystem::path> coreml_cache;  // handed on to the cutout
};

struct Prepared {
  PreparedAsset asset;
  bool cached = false;
};

// The cached entry for an unchanged file, else a new one made and stored. With a preview folder
// the entry is sure to carry a preview file that exists.
Result<Prepared> prepare_asset(WhiteBgManager& manager, const ModelContext& model,
                               const std::optional<std::filesystem::path>& preview_dir, const std::string& source_path,
                               bool auto_cutout);

// "wbg-{path hash}-cutout-{ms}-{n}.png" in `preview_dir`, at most 1024 on its longer side.
Result<std::filesystem::path> write_preview(const std::filesystem::path& preview_dir, const std::string& source_path,
                                            const imaging::RgbaImage& foreground);

// The preparation command's work.
Result<WhiteBgPrepareResponse> prepare_white_bg_file(WhiteBgManager& manager, const ModelContext& model,
                                                     const std::filesystem::path& preview_dir,
                                                     const WhiteBgPrepareRequest& request);

}  // namespace velmora::whitebg
