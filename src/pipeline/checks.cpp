// What the pipeline settles before its first input: models, output settings, watermark pictures
// and the worker count.

#include <thread>

#include "core/batch.h"
#include "imaging/hex_color.h"
#include "models/installed.h"
#include "pipeline/pipeline.h"
#include "pipeline/steps.h"
#include "subject/detection.h"

namespace velmora::pipeline {
namespace {

// An empty string counts as blank too.
bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// An automatic crop that detects the subject itself, and so may need the model.
const resize::AutoCrop* detecting_auto_crop(const ResizeStep& step) {
  // A crop with a rectangle of its own gives null, just like a step that is no automatic crop.
  const auto* crop = std::get_if<resize::AutoCrop>(&step.mode.v);
  return crop && !crop->custom_rect ? crop : nullptr;
}

// The Birefnet engine needs the model everywhere; another engine needs it only where vision is not
// available.
bool crop_needs_model(const resize::AutoCrop& crop) {
  return crop.engine == subject::AutoCropEngine::Birefnet || !subject::detect_capabilities().vision_available;
}

}  // namespace

std::vector<PipelineStep> enabled_steps(const std::vector<PipelineStep>& steps) {
  std::vector<PipelineStep> out;
  for (const auto& step : steps)
    if (step_enabled(step)) out.push_back(step);
  return out;
}

// Walks the enabled steps in order, because a background removal leaves a cutout that later steps
// can reuse. pending_cutout is set only together with needs.remove_bg, so a step that skips its
// own request never loses a need already recorded.
ModelNeeds required_models(const std::vector<PipelineStep>& steps) {
  ModelNeeds needs;
  bool pending_cutout = false;
  for (const auto& step : steps) {
    if (!step_enabled(step)) continue;
    if (std::holds_alternative<RemoveBgStep>(step)) {
      needs.remove_bg = true;
      pending_cutout = true;
    } else if (std::holds_alternative<UpscaleStep>(step)) {
      needs.upscale = true;
    } else if (const auto* white = std::get_if<WhiteBgStep>(&step)) {
      if (white->config.auto_cutout && !pending_cutout) needs.remove_bg = true;
      // The white-background step uses the cutout up: a crop after it has to detect the subject
      // again.
      pending_cutout = false;
    } else if (const auto* resize = std::get_if<ResizeStep>(&step)) {
      const auto* crop = detecting_auto_crop(*resize);
      if (crop && !pending_cutout && crop_needs_model(*crop)) needs.remove_bg = true;
    }
  }
  return needs;
}

// Order plays no part here, unlike in required_models: one enabled step that can use a model is
// enough. A white-background step with auto_cutout counts even straight after a background
// removal.
bool pipeline_uses_ai(const std::vector<PipelineStep>& steps) {
  for (const auto& step : steps) {
    if (!step_enabled(step)) continue;
    if (std::holds_alternative<RemoveBgStep>(step) || std::holds_alternative<UpscaleStep>(step)) return true;
    if (const auto* white = std::get_if<WhiteBgStep>(&step); white && white->config.auto_cutout) return true;
    if (const auto* resize = std::get_if<ResizeStep>(&step)) {
      const auto* crop = detecting_auto_crop(*resize);
      if (crop && crop_needs_model(*crop)) return true;
    }
  }
  return false;
}

Result<PipelineModelPaths> resolve_pipeline_models(const AppDirs& dirs, const std::vector<PipelineStep>& steps) {
  const ModelNeeds needs = required_models(steps);
  PipelineModelPaths paths;
  // The background-removal model is looked up even when no step requires it, and its path is kept
  // if found. A failed lookup ends the call only when required_models asked for it; the upscale
  // model is looked up only on request.
  auto remove_bg = models::resolve_installed_model_path(dirs, kRemoveBgModelId);
  if (remove_bg) paths.remove_bg = std::move(*remove_bg);
  else if (needs.remove_bg) return fail(std::move(remove_bg).error());
  if (needs.upscale) paths.upscale = TRY(models::resolve_installed_model_path(dirs, kUpscaleModelId));
  paths.coreml_cache = models::resolve_coreml_cache_dir(dirs);
  return paths;
}

Result<imaging::Rgb> validate_output_config(const PipelineOutputConfig& output) {
  // A blank background means white; any other text must parse as a hex colour or the call fails.
  imaging::Rgb matte = imaging::kWhite;
  if (!blank(output.background)) matte = TRY(imaging::parse_hex_color(output.background));
  if (output.save_mode == PipelineSaveMode::CustomDir && (!output.custom_dir || blank(*output.custom_dir)))
    return fail("please choose an output folder");
  return matte;
}

Result<PreparedWatermarkImages> prepare_watermark_images(const std::vector<PipelineStep>& steps) {
  PreparedWatermarkImages prepared;
  for (const auto& step : steps) {
    const auto* mark = std::get_if<WatermarkStep>(&step);
    if (!mark || !mark->enabled) continue;
    // Checked for each enabled watermark before its kind is looked at, so text marks are validated
    // too.
    TRY(watermark::validate_config(mark->config));
    if (mark->config.kind != watermark::WatermarkKind::Image) continue;
    const std::string path = watermark_key(mark->config);
    if (path.empty()) return fail("please choose a watermark image");
    // Steps that share a picture share one entry, so it is loaded once.
    if (prepared.contains(path)) continue;
    prepared.emplace(path, TRY(watermark::load_watermark_image(path)));
  }
  return prepared;
}

std::size_t pipeline_worker_cap(bool uses_ai, unsigned processor_count) {
  // With a model in the chain, inputs are worked one at a time.
  return uses_ai ? 1 : half_cpus_capped(kWorkerLimit, processor_count);
}

}  // namespace velmora::pipeline
