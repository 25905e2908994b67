#pragma once
// The pipeline run: which models the enabled steps need, the checks made before any input is
// touched, and the batch that takes every input through decode, the steps, encode and write,
// reporting each phase on "velmora://pipeline-progress".

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/app_dirs.h"
#include "core/cancel_flag.h"
#include "core/result.h"
#include "imaging/image.h"
#include "pipeline/report.h"
#include "pipeline/request.h"
#include "watermark/render.h"

namespace velmora::subject {
class SubjectDetectManager;
}

namespace velmora::pipeline {

inline constexpr std::string_view kRemoveBgModelId = "remove-bg-birefnet-lite-fp16";
inline constexpr std::string_view kUpscaleModelId = "upscale-nomos-webphoto-realplksr-fp16";
inline constexpr std::uint64_t kMaxIntermediatePixels = 100'000'000;
inline constexpr std::size_t kWorkerLimit = 3;

struct PipelineModelPaths {
  std::optional<std::filesystem::path> remove_bg;  // present whenever installed, needed or not
  std::optional<std::filesystem::path> upscale;    // resolved only when needed
  std::optional<std::filesystem::path> coreml_cache;
};

struct PipelineAiContext {
  removebg::RemoveBgManager* remove_bg = nullptr;
  upscale::UpscaleManager* upscale = nullptr;
  subject::SubjectDetectManager* subjects = nullptr;
  mosaic::FaceMosaicManager* face_mosaic = nullptr;
  PipelineModelPaths models;
};

struct ModelNeeds {
  bool remove_bg = false;
  bool upscale = false;
};

// Only the enabled steps count; a background-removal step earlier in the chain serves the
// cut-outs after it.
ModelNeeds required_models(const std::vector<PipelineStep>& steps);
// Whether any enabled step runs a model: one input at a time, and every source in sRGB.
bool pipeline_uses_ai(const std::vector<PipelineStep>& steps);
// "AI model '{}' is not downloaded yet" for a model a step needs.
Result<PipelineModelPaths> resolve_pipeline_models(const AppDirs& dirs, const std::vector<PipelineStep>& steps);

std::vector<PipelineStep> enabled_steps(const std::vector<PipelineStep>& steps);
// The matte colour for JPEG output; "please choose an output folder" for a custom folder unset.
Result<imaging::Rgb> validate_output_config(const PipelineOutputConfig& output);

// Each watermark picture of the enabled steps, decoded once per run, by trimmed path.
using PreparedWatermarkImages = std::map<std::string, watermark::PreparedWatermarkImage, std::less<>>;
Result<PreparedWatermarkImages> prepare_watermark_images(const std::vector<PipelineStep>& steps);

// 1 with a model in the chain, else half the processors within 1..3 (2 when unknown).
std::size_t pipeline_worker_cap(bool uses_ai, unsigned processor_count);

using ProgressSink = std::function<void(const PipelineStepProgress&)>;

// Fails as a whole only before any input is processed; then one item per input, in order.
Result<std::vector<PipelineRunItem>> run_pipeline_batch(const PipelineRunRequest& request, const PipelineAiContext& ai,
                                                        const CancelFlag& cancel, const ProgressSink& emit);

}  // namespace velmora::pipeline
