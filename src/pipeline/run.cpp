/*
 * Runs each input through decoding, the chain, encoding and writing, and turns its result into one
 * item and one closing event. Checks of the whole request come first, so a bad output setting or
 * watermark picture ends the run before any input is decoded. What the items share is built once
 * and passed as constant references in a RunContext. Cancelling is noticed at stop points between
 * phases and inside steps that watch the flag.
 */
#include <chrono>
#include <thread>
#include <unordered_set>

#include "core/batch.h"
#include "imaging/output.h"
#include "imaging/reencode.h"
#include "models/installed.h"
#include "pipeline/pipeline.h"
#include "pipeline/steps.h"

namespace velmora::pipeline {
namespace {

// The inputs of this run. An output may take any name but one of these, read or not: with
// overwrite on it would lose the user's source, and one not read yet before it was processed.
class RunInputs {
 public:
  explicit RunInputs(const std::vector<ResolvedPath>& inputs) {
    for (const auto& input : inputs) canonical_.insert(input.canonical);
  }
  // The set holds canonical path strings, so the candidate is brought to normalized text before
  // the lookup; comparing raw spellings could miss the same file.
  bool holds(const std::filesystem::path& candidate) const {
    return canonical_.contains(normalized_path_string(candidate));
  }

 private:
  std::unordered_set<std::string> canonical_;
};

// Mostly references to locals and arguments of run_pipeline_batch, so it must not outlive that
// call. The items share it and do not change it.
struct RunContext {
  const std::vector<PipelineStep>& steps;  // the enabled ones
  const PipelineOutputConfig& output;
  imaging::Rgb matte;
  bool uses_ai = false;
  const PreparedWatermarkImages& marks;
  const PipelineAiContext& ai;
  const CancelFlag& cancel;
  const ProgressSink& emit;
  const RunInputs& inputs;
};

// The step is null for decode and encode, which leaves step_id empty. The phase comes separately
// because these two have no step to take a name from.
PipelineStepProgress running(std::size_t index, const std::string& input, std::size_t step_index, std::size_t total,
                             const PipelineStep* step, std::string_view phase) {
  PipelineStepProgress p;
  p.index = index, p.input = input, p.step_index = step_index, p.total_steps = total;
  if (step) p.step_id = step_id(*step);
  p.step_type = std::string(phase);
  return p;
}

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Works on one frame that each step replaces in turn. An early return from a TRY means nothing was
// written, as writing is the last thing that can fail.
Cancellable<PipelineBatchItem> run_pipeline_item(std::size_t index, const ResolvedPath& input, const RunContext& run) {
  const imaging::Stopwatch clock;
  const std::size_t total = run.steps.size();
  const std::string& shown = input.display;
  auto stop_point = [&]() -> Cancellable<void> {
    if (is_cancelled(run.cancel)) return stopped();
    return {};
  };
  TRY_STEP(stop_point());
  run.emit(running(index, shown, 0, total, nullptr, "decode"));
  PipelineFrame frame = TRY(decode_source_frame(input, run.uses_ai, run.output.keep_metadata));

  for (std::size_t k = 1; k <= total; ++k) {
    const PipelineStep& step = run.steps[k - 1];
    TRY_STEP(stop_point());
    run.emit(running(index, shown, k, total, &step, step_type_name(step)));
    // Checked again because the flag may have been raised while the event was being delivered, and
    // the step may be long.
    TRY_STEP(stop_point());
    // Passed to every step through its environment. A plan of zero tiles is skipped, as it would
    // divide by zero.
    auto tiles = [&, k](std::uint32_t done, std::uint32_t planned) {
      if (planned == 0) return;
      auto p = running(index, shown, k, total, &step, "upscale");
      p.step_percent = static_cast<double>(done) / planned * 100.0;
      run.emit(p);
    };
    std::vector<PipelineWarning> warnings;
    TRY_STEP(run_step(step, frame, StepEnvironment{run.ai, run.marks, run.cancel, tiles}, warnings));
    // Measured after the step, so an oversized result stops the chain before the next step
    // multiplies it. 10000x10000 is exactly the limit and passes; 12000x9000 is 108 million and
    // fails. One factor is widened first, since 65536x65536 would wrap to 0 in 32 bits.
    const auto w = frame.image.width, h = frame.image.height;
    if (std::uint64_t{w} * h > kMaxIntermediatePixels)
      return fail("intermediate image ({}x{}) exceeds the {} MP safety limit", w, h,
                  kMaxIntermediatePixels / 1'000'000);
    for (auto& warning : warnings) frame.warnings.push_back(std::move(warning));
  }

  // The last stop point here: a cancel raised after it does not keep this function from writing
  // the file.
  TRY_STEP(stop_point());
  run.emit(running(index, shown, total, total, nullptr, "encode"));
  // Encoding comes before naming because the output path depends on the format chosen here.
  EncodedFrame encoded = TRY(encode_frame_output(frame, run.output, run.matte));
  const auto candidate = TRY(resolve_output_path(shown, index, frame.image.width, frame.image.height, encoded.format,
                                                 run.output, now_seconds()));
  // Turns overwriting off for this file alone when the name is that of an input; other outputs
  // keep the setting.
  const bool overwrite = run.output.overwrite && !run.inputs.holds(candidate);
  const auto written = TRY(imaging::write_output_file(candidate, encoded.bytes, overwrite));

  PipelineBatchItem o;
  o.input = shown;
  o.output = models::path_text(written);
  o.source_format = frame.source_format;
  o.output_format = encoded.format;
  o.bytes_in = frame.bytes_in;
  o.bytes_out = encoded.bytes.size();
  o.source_width = frame.source_width, o.source_height = frame.source_height;
  o.width = frame.image.width, o.height = frame.image.height;
  o.quality = encoded.quality;
  o.lossless = encoded.lossless;
  o.warnings = std::move(frame.warnings);
  for (auto& warning : encoded.warnings) o.warnings.push_back(std::move(warning));
  o.elapsed_ms = clock.elapsed_ms();
  return o;
}

// Reports the last step number whatever happened, so an input that failed at step 1 of 3 still
// closes with 3 of 3.
PipelineStepProgress final_event(const PipelineRunItem& item, std::size_t total) {
  PipelineStepProgress p;
  p.index = item.index, p.input = item.input;
  // Cancelled is tested before error, so an item with both is shown as cancelled.
  p.status = item.cancelled ? BatchPhase::Cancelled : item.error ? BatchPhase::Error : BatchPhase::Done;
  p.step_index = total, p.total_steps = total;
  p.outcome = item.outcome;
  p.error = item.error;
  return p;
}

}  // namespace

Result<std::vector<PipelineRunItem>> run_pipeline_batch(const PipelineRunRequest& request, const PipelineAiContext& ai,
                                                        const CancelFlag& cancel, const ProgressSink& emit) {
  const imaging::Rgb matte = TRY(validate_output_config(request.output));
  const PreparedWatermarkImages marks = TRY(prepare_watermark_images(request.steps));
  const std::vector<PipelineStep> steps = enabled_steps(request.steps);
  const bool uses_ai = pipeline_uses_ai(steps);
  const std::size_t cap = pipeline_worker_cap(uses_ai, std::thread::hardware_concurrency());

  // All inputs are resolved before the first one runs, so the set of protected names is complete
  // even for the first output.
  std::vector<ResolvedPath> inputs;
  inputs.reserve(request.inputs.size());
  for (const auto& path : request.inputs) inputs.push_back(resolve_path(path));
  const RunInputs own_inputs(inputs);
  const RunContext run{steps, request.output, matte, uses_ai, marks, ai, cancel, emit, own_inputs};
  const std::size_t total = steps.size();

  // Three callbacks: run an input, make the item for one that is cancelled without being run, and
  // announce a finished item.
  BatchFunctions<ResolvedPath, PipelineRunItem> fns{
      [&](std::size_t index, const ResolvedPath& input) {
        PipelineRunItem item{index, input.display, std::nullopt, std::nullopt, false};
        // Splits the result into outcome, error or cancelled, so one failed input becomes an item
        // and does not end the batch.
        settle_interrupted(run_pipeline_item(index, input, run), cancel, item.outcome, item.error, item.cancelled);
        return item;
      },
      [](std::size_t index, const ResolvedPath& input) {
        return PipelineRunItem{index, input.display, std::nullopt, std::nullopt, true};
      },
      [&](const PipelineRunItem& item) { emit(final_event(item, total)); }};
  return run_bounded_batch_cancellable<ResolvedPath, PipelineRunItem>(inputs, cap, cancel, fns);
}

}  // namespace velmora::pipeline
