#pragma once
// The pipeline's one seam to the model tools whose raster entries are built apart from it:
// upscale, white background and face mosaic. Each function has the signature of that tool's
// entry; the settings records keep the step's JSON as sent (checked by the tool's own reader),
// so the request records need not know the tools' types.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/cancel.h"
#include "core/json.h"
#include "core/json_read.h"
#include "core/json_shape.h"
#include "core/json_typescript.h"
#include "core/result.h"
#include "imaging/image.h"

namespace velmora::removebg {
class RemoveBgManager;
}
namespace velmora::upscale {
class UpscaleManager;
}
namespace velmora::mosaic {
class FaceMosaicManager;
}

namespace velmora::pipeline {

enum class UpscaleScale { X2, X4 };

// The white-background step's settings; the pipeline itself reads only `autoCutout`.
struct WhiteBgStepConfig {
  Json content = Json::object();
  bool auto_cutout = true;
};

// The face-mosaic step's style, passed through unchanged.
struct MosaicGlobalStyle {
  Json content = Json::object();
};

// (tiles done, tiles planned)
using TileReporter = std::function<void(std::uint32_t done, std::uint32_t total)>;

Cancellable<imaging::RgbaImage> upscale_rgba(upscale::UpscaleManager& manager, const std::filesystem::path& model,
                                             const std::optional<std::filesystem::path>& coreml_cache,
                                             const imaging::RgbaImage& frame, UpscaleScale scale,
                                             const CancelFlag& cancel, const TileReporter& report);

Cancellable<imaging::RgbaImage> process_white_bg_rgba(removebg::RemoveBgManager* manager,
                                                      const std::optional<std::filesystem::path>& model,
                                                      const std::optional<std::filesystem::path>& coreml_cache,
                                                      const imaging::RgbaImage& frame, bool alpha_ready,
                                                      const WhiteBgStepConfig& config, const CancelFlag& cancel);

Result<imaging::RgbaImage> auto_mosaic_rgba(const imaging::RgbaImage& frame, const MosaicGlobalStyle& style,
                                            mosaic::FaceMosaicManager& manager);

}  // namespace velmora::pipeline

namespace velmora::json {
template <>
struct EnumNames<pipeline::UpscaleScale> {
  static constexpr std::array<std::string_view, 2> names = {"2x", "4x"};
};
template <>
struct Read<pipeline::WhiteBgStepConfig> {
  static Result<pipeline::WhiteBgStepConfig> read(const Json& v, Source source);
};
template <>
struct Read<pipeline::MosaicGlobalStyle> {
  static Result<pipeline::MosaicGlobalStyle> read(const Json& v, Source source);
};
template <>
struct Shape<pipeline::WhiteBgStepConfig> {
  static OJson describe() { return "WhiteBgStepConfig"; }
};
template <>
struct Shape<pipeline::MosaicGlobalStyle> {
  static OJson describe() { return "MosaicGlobalStyle"; }
};
template <Direction D>
struct TypeScript<pipeline::WhiteBgStepConfig, D> {
  static constexpr bool is_union = false;
  static std::string type(int) { return "{ autoCutout?: boolean; [key: string]: unknown }"; }
};
template <Direction D>
struct TypeScript<pipeline::MosaicGlobalStyle, D> {
  static constexpr bool is_union = false;
  static std::string type(int) { return "Record<string, unknown>"; }
};
}  // namespace velmora::json
