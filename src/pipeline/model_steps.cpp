/*
 * Passes the pipeline's frames to the upscale, white-background and face-mosaic tools, and reads
 * the JSON settings of the last two. Settings are checked by the tool's reader when a request is
 * parsed, but only the JSON is kept. The step functions read that JSON again into the tool's own
 * type just before they call the tool.
 */
#include "pipeline/model_steps.h"

#include "mosaic/mosaic.h"
#include "mosaic/request.h"
#include "upscale/upscale.h"
#include "whitebg/compose.h"
#include "whitebg/request.h"

namespace velmora::pipeline {

Cancellable<imaging::RgbaImage> upscale_rgba(upscale::UpscaleManager& manager, const std::filesystem::path& model,
                                             const std::optional<std::filesystem::path>& coreml_cache,
                                             const imaging::RgbaImage& frame, UpscaleScale scale,
                                             const CancelFlag& cancel, const TileReporter& report) {
  // The pipeline has its own scale enum; anything but X2 maps to X4.
  const auto tool_scale = scale == UpscaleScale::X2 ? upscale::UpscaleScale::X2 : upscale::UpscaleScale::X4;
  // Narrows the tool's 64-bit tile counts to the reporter's 32 bits and does nothing when no
  // reporter was given. It refers to report rather than copying it, so it must not outlive this
  // call.
  const upscale::TileProgress progress = [&](std::uint64_t done, std::uint64_t total) {
    if (report) report(static_cast<std::uint32_t>(done), static_cast<std::uint32_t>(total));
  };
  upscale::UpscaledImage out =
      TRY_STEP(upscale::upscale_rgba(manager, model, coreml_cache, frame, tool_scale, cancel, progress));
  return std::move(out.image);
}

Cancellable<imaging::RgbaImage> process_white_bg_rgba(removebg::RemoveBgManager* manager,
                                                      const std::optional<std::filesystem::path>& model,
                                                      const std::optional<std::filesystem::path>& coreml_cache,
                                                      const imaging::RgbaImage& frame, bool alpha_ready,
                                                      const WhiteBgStepConfig& config, const CancelFlag& cancel) {
  // A setting the tool rejects ends the step here, before any pixels are touched. alpha_ready is
  // passed on unchanged.
  const auto settings = TRY(json::read<whitebg::WhiteBgStepConfig>(config.content, json::Source::Content));
  return whitebg::process_white_bg_rgba(manager, model, coreml_cache, frame, alpha_ready, settings, cancel);
}

Result<imaging::RgbaImage> auto_mosaic_rgba(const imaging::RgbaImage& frame, const MosaicGlobalStyle& style,
                                            mosaic::FaceMosaicManager& manager) {
  const auto settings = TRY(mosaic::MosaicGlobalStyle::from_content(style.content));
  return mosaic::auto_mosaic_rgba(frame, settings, manager);
}

}  // namespace velmora::pipeline

namespace velmora::json {

// An object or an array, as the records are given, checked by the tool's own reader and kept
// as sent; `autoCutout` is the eleventh value of the array form.
Result<pipeline::WhiteBgStepConfig> Read<pipeline::WhiteBgStepConfig>::read(const Json& v, Source) {
  // This comes first because the lookups below hold only for an object or an array.
  if (!v.is_object() && !v.is_array()) return fail(invalid_type(v, "struct WhiteBgStepConfig"));
  pipeline::WhiteBgStepConfig config;
  // The whole value is kept, so settings the pipeline does not read still reach the tool.
  config.content = v;
  const Json* flag = nullptr;
  if (v.is_object()) {
    if (auto it = v.find("autoCutout"); it != v.end()) flag = &*it;
  } else if (v.size() > 10) {
    flag = &v[10];
  }
  // An explicit null counts as absent, so the default stays; a value that is not a boolean is an
  // error.
  if (flag && !flag->is_null()) config.auto_cutout = TRY(json::read<bool>(*flag));
  // The tool's own reader says what is wrong with a setting before any image is read.
  TRY(json::read<whitebg::WhiteBgStepConfig>(v, Source::Content));
  return config;
}

Result<pipeline::MosaicGlobalStyle> Read<pipeline::MosaicGlobalStyle>::read(const Json& v, Source) {
  if (!v.is_object() && !v.is_array()) return fail(invalid_type(v, "struct MosaicGlobalStyle"));
  // Only failure matters here: the parsed style is dropped and the JSON itself is kept.
  TRY(mosaic::MosaicGlobalStyle::from_content(v));
  return pipeline::MosaicGlobalStyle{v};
}

}  // namespace velmora::json
