/*
 * Plain data carried out of a run, plus the tables that give its JSON keys. One progress type
 * serves both the running events of an input and its closing event. A finished input's outcome
 * travels twice, in that closing event and in the list the run returns. Enum names are matched by
 * position, record fields by member pointer, so only the enums depend on order.
 */
#pragma once
// What the pipeline answers and reports: the per-input outcome with its warnings, the batch item
// and the progress event, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/batch_item.h"
#include "core/json_write.h"
#include "imaging/output_format.h"
#include "imaging/source_format.h"
#include "imaging/warning.h"

namespace velmora::pipeline {

inline constexpr std::string_view kProgressEvent = "velmora://pipeline-progress";

// Keep the order in step with the EnumNames table below: CutoutReused is sixth here, and
// "cutoutReused" is sixth there. A code inserted in one list alone shifts the names after it.
enum class PipelineWarningCode {
  AlphaFlattened,
  MultiPage,
  BitDepth,
  NotEnlarged,
  TargetUnreachable,
  CutoutReused,
  FallbackCenter,
  SubjectNearEdge,
  MarginClamped,
  CanvasPadded
};
using PipelineWarning = imaging::ToolWarning<PipelineWarningCode>;

struct PipelineBatchItem {
  std::string input;
  // The path the writer returned, which is what to show, not the candidate name it was given.
  std::string output;
  imaging::SourceFormat source_format = imaging::SourceFormat::Jpeg;
  imaging::OutputFormat output_format = imaging::OutputFormat::Jpeg;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  // Size as decoded, before the first step; width and height below are taken after the last one.
  std::uint32_t source_width = 0, source_height = 0;
  std::uint32_t width = 0, height = 0;
  // Taken from the encoder's result, not from the requested setting.
  std::optional<std::uint8_t> quality;
  bool lossless = false;
  std::uint64_t elapsed_ms = 0;
  // In order of origin: the frame's own, each step's in chain order, then the encoder's.
  std::vector<PipelineWarning> warnings;
};

using PipelineRunItem = velmora::BatchItem<PipelineBatchItem>;

// Step numbers start at 1, since 0 stands for decoding. With 3 steps an input reports 0 (decode),
// 1, 2, 3, then 3 twice more for encode and the closing event.
struct PipelineStepProgress {
  std::size_t index = 0;
  std::string input;
  BatchPhase status = BatchPhase::Running;
  std::size_t step_index = 0;
  std::size_t total_steps = 0;
  // Set for the events of a step; decode, encode and the closing event leave it empty.
  std::optional<std::string> step_id;
  // Either a step's type name or "decode" or "encode", so it tells the encode event from the last
  // step's. The closing event leaves it empty.
  std::optional<std::string> step_type;
  // Present only in tile reports: 3 tiles done of 12 planned gives 25.
  std::optional<double> step_percent;
  // Filled from the finished item in the closing event; running events carry neither outcome nor
  // error.
  std::optional<PipelineBatchItem> outcome;
  std::optional<std::string> error;
};

}  // namespace velmora::pipeline

namespace velmora::json {
template <>
struct EnumNames<pipeline::PipelineWarningCode> {
  static constexpr std::array<std::string_view, 10> names = {
      "alphaFlattened", "multiPage",      "bitDepth",        "notEnlarged",   "targetUnreachable",
      "cutoutReused",   "fallbackCenter", "subjectNearEdge", "marginClamped", "canvasPadded"};
};
template <>
struct Record<pipeline::PipelineBatchItem> {
  using O = pipeline::PipelineBatchItem;
  static constexpr auto fields = std::tuple{field("input", &O::input),
                                            field("output", &O::output),
                                            field("sourceFormat", &O::source_format),
                                            field("outputFormat", &O::output_format),
                                            field("bytesIn", &O::bytes_in),
                                            field("bytesOut", &O::bytes_out),
                                            field("sourceWidth", &O::source_width),
                                            field("sourceHeight", &O::source_height),
                                            field("width", &O::width),
                                            field("height", &O::height),
                                            field("quality", &O::quality),
                                            field("lossless", &O::lossless),
                                            field("elapsedMs", &O::elapsed_ms),
                                            field("warnings", &O::warnings)};
};
template <>
struct Record<pipeline::PipelineStepProgress> {
  using P = pipeline::PipelineStepProgress;
  static constexpr auto fields = std::tuple{field("index", &P::index),
                                            field("input", &P::input),
                                            field("status", &P::status),
                                            field("stepIndex", &P::step_index),
                                            field("totalSteps", &P::total_steps),
                                            field("stepId", &P::step_id),
                                            field("stepType", &P::step_type),
                                            field("stepPercent", &P::step_percent),
                                            field("outcome", &P::outcome),
                                            field("error", &P::error)};
};
}  // namespace velmora::json
