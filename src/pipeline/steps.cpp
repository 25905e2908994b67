// Each step type on its tool's raster entry; the result replaces the frame.

#include "pipeline/steps.h"

#include "imaging/reencode.h"
#include "removebg/manager.h"
#include "resize/resize.h"
#include "rotate/rotate.h"

namespace velmora::pipeline {
namespace {

// Maps the resize codes that have a pipeline twin. Others give nullopt and the caller drops them,
// which keeps the source's warnings from appearing twice.
std::optional<PipelineWarningCode> pipeline_code(resize::ResizeWarningCode code) {
  using R = resize::ResizeWarningCode;
  switch (code) {
    case R::NotEnlarged: return PipelineWarningCode::NotEnlarged;
    case R::FallbackCenter: return PipelineWarningCode::FallbackCenter;
    case R::SubjectNearEdge: return PipelineWarningCode::SubjectNearEdge;
    case R::MarginClamped: return PipelineWarningCode::MarginClamped;
    case R::CanvasPadded: return PipelineWarningCode::CanvasPadded;
    default: return std::nullopt;  // the source's own warnings come from decoding
  }
}

// One overload for each step type, all changing the same frame. A new alternative in the variant
// does not compile until it has an overload here.
struct StepRunner {
  const StepEnvironment& env;
  PipelineFrame& frame;
  std::vector<PipelineWarning>& warnings;

  Cancellable<void> operator()(const RemoveBgStep&) {
    // Both the manager and the installed model's path are needed; either one missing fails this
    // input with a message, before the pointer is used.
    if (!env.ai.remove_bg || !env.ai.models.remove_bg) return fail("AI context unavailable for removeBg");
    auto cut = TRY(env.ai.remove_bg->cutout_rgba(*env.ai.models.remove_bg, frame.image));
    frame.image = std::move(cut.image);
    // Lets a later white background step know that the picture is already cut out.
    frame.cutout = true;
    // The profile described the pixels just replaced. Chains with a model step decode their
    // sources in sRGB.
    frame.icc_profile.reset();
    return {};
  }

  Cancellable<void> operator()(const UpscaleStep& step) {
    if (!env.ai.upscale || !env.ai.models.upscale) return fail("AI context unavailable for upscale");
    frame.image = TRY_STEP(upscale_rgba(*env.ai.upscale, *env.ai.models.upscale, env.ai.models.coreml_cache,
                                        frame.image, step.scale, env.cancel, env.tiles));
    frame.icc_profile.reset();
    return {};
  }

  // Reads the cut-out mark, passes it on, then clears it, because the result has a background
  // again. A second such step therefore starts from an ordinary picture.
  Cancellable<void> operator()(const WhiteBgStep& step) {
    if (frame.cutout && step.config.auto_cutout) warnings.push_back({PipelineWarningCode::CutoutReused, {}});
    frame.image = TRY_STEP(process_white_bg_rgba(env.ai.remove_bg, env.ai.models.remove_bg, env.ai.models.coreml_cache,
                                                 frame.image, frame.cutout, step.config, env.cancel));
    frame.cutout = false;
    frame.icc_profile.reset();
    return {};
  }

  Cancellable<void> operator()(const ResizeStep& step) {
    // Parsed first, so a bad colour fails before the resize work is done.
    const imaging::Rgb pad = TRY(imaging::background_or_white(step.background));
    const resize::ResizeContext context{env.ai.subjects, env.ai.remove_bg, {env.ai.models.remove_bg}};
    auto resized = TRY(
        resize::resize_rgba_with_context(frame.image, step.mode, step.without_enlargement, step.filter, pad, context));
    frame.image = std::move(resized.rgba);
    // Keeps the detail text and changes only the code. The cut-out mark and the profile stay as
    // they were, as they also do for rotate and watermark.
    for (auto& w : resized.warnings)
      if (auto code = pipeline_code(w.code)) warnings.push_back({*code, std::move(w.detail)});
    return {};
  }

  Cancellable<void> operator()(const RotateStep& step) {
    frame.image = TRY(rotate::apply_transform(std::move(frame.image), step.rotate, step.flip_h, step.flip_v));
    return {};
  }

  Cancellable<void> operator()(const WatermarkStep& step) {
    // Stays null for other kinds, and also when no prepared picture is found under the key; the
    // renderer gets the null as it is.
    const watermark::PreparedWatermarkImage* picture = nullptr;
    if (step.config.kind == watermark::WatermarkKind::Image) {
      auto found = env.marks.find(watermark_key(step.config));
      if (found != env.marks.end()) picture = &found->second;
    }
    frame.image = TRY(watermark::render_watermark_rgba(frame.image, step.config, picture));
    return {};
  }

  Cancellable<void> operator()(const FaceMosaicStep& step) {
    if (!env.ai.face_mosaic) return fail("AI context unavailable for faceMosaic");
    frame.image = TRY(auto_mosaic_rgba(frame.image, step.config.value_or(MosaicGlobalStyle{}), *env.ai.face_mosaic));
    frame.exif.reset();  // faces may be hidden; the source's metadata would undo that
    return {};
  }
};

}  // namespace

// Trims ASCII whitespace at both ends only: two spaces, "a b.png" and a newline give first 2 and
// last 8, so 7 characters are kept. A missing or blank path gives an empty key. Lookups depend on
// the pictures being stored under this same trimmed form.
std::string watermark_key(const watermark::WatermarkConfig& config) {
  const std::string path = config.image_path.value_or(PathString());
  const auto first = path.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  return path.substr(first, path.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// The runner holds references only and lives for this one call. Warnings are appended to the
// caller's list, which is not cleared here.
Cancellable<void> run_step(const PipelineStep& step, PipelineFrame& frame, const StepEnvironment& env,
                           std::vector<PipelineWarning>& warnings) {
  return std::visit(StepRunner{env, frame, warnings}, step);
}

}  // namespace velmora::pipeline
