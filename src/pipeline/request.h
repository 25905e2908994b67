/*
 * Holds what a run is asked to do, as plain structs that are filled from JSON and then only read
 * by the run. A step is a variant whose position picks both its type name and the code that runs
 * it, so the variant and the name table must change together. Each step carries an id, which
 * progress events send back, and an enabled flag, by which the chain is filtered before the run.
 * Keys marked opt have a default in their struct or are optional there.
 */
#pragma once
// The pipeline's request: the inputs, the chain of steps (seven types, tagged by `type`) and the
// output settings, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json_read.h"
#include "core/json_shape.h"
#include "core/json_typescript.h"
#include "pipeline/model_steps.h"
#include "resize/request.h"
#include "watermark/request.h"

namespace velmora::pipeline {

// Has no settings of its own. Its effect on later steps goes through the frame, which it marks as
// a cut-out.
struct RemoveBgStep {
  std::string id;
  bool enabled = true;
};
struct UpscaleStep {
  std::string id;
  bool enabled = true;
  UpscaleScale scale = UpscaleScale::X2;
};
struct WhiteBgStep {
  std::string id;
  bool enabled = true;
  // With auto_cutout set and a frame that is already a cut-out, the step adds the CutoutReused
  // warning.
  WhiteBgStepConfig config;
};
struct ResizeStep {
  std::string id;
  bool enabled = true;
  // Has no default, which fits its req key below.
  resize::ResizeMode mode;
  bool without_enlargement = false;
  resize::ResampleFilter filter = resize::ResampleFilter::Lanczos3;
  // Parsed when the step runs, so a bad colour fails that input and not the whole run.
  std::optional<std::string> background;  // none or blank: white
};
struct RotateStep {
  std::string id;
  bool enabled = true;
  std::uint16_t rotate = 0;  // checked when the step runs
  bool flip_h = false;
  bool flip_v = false;
};
struct WatermarkStep {
  std::string id;
  bool enabled = true;
  // For the image kind, the trimmed image path is the key to the picture prepared before the run.
  watermark::WatermarkConfig config;
};
struct FaceMosaicStep {
  std::string id;
  bool enabled = true;
  std::optional<MosaicGlobalStyle> config;  // none: the tool's default style
};

// In the fixed order of the type names.
using PipelineStep =
    std::variant<RemoveBgStep, UpscaleStep, WhiteBgStep, ResizeStep, RotateStep, WatermarkStep, FaceMosaicStep>;

// Parallel to the variant above: RotateStep is alternative 4, and so is "rotate". A new step type
// needs an entry at the same place in both, an overload in the step runner and a Record below.
inline constexpr std::array<std::string_view, 7> kStepTypeNames = {"removeBg", "upscale",   "whiteBg",   "resize",
                                                                   "rotate",   "watermark", "faceMosaic"};

// The lambda spells out its return type because plain deduction would drop the reference and
// return a copy, leaving the caller with a dangling one. The result points into the step and lives
// as long as it does.
inline const std::string& step_id(const PipelineStep& step) {
  return std::visit([](const auto& s) -> const std::string& { return s.id; }, step);
}
inline bool step_enabled(const PipelineStep& step) {
  return std::visit([](const auto& s) { return s.enabled; }, step);
}
// Uses the variant's position, so the names need no switch that could fall out of line with the
// types.
inline std::string_view step_type_name(const PipelineStep& step) { return kStepTypeNames[step.index()]; }

// Both enums are matched by position with their EnumNames tables below, so add or move values in
// both places.
enum class PipelineOutputFormat { Original, Jpeg, Png, PngLossy, Webp };
enum class PipelineSaveMode { SameDir, Subfolder, CustomDir };

struct PipelineOutputConfig {
  // The format really written is reported in the outcome, as the encoder gives it.
  PipelineOutputFormat format = PipelineOutputFormat::Original;
  std::uint8_t quality = 85;                    // clamped to 10..100 when used
  std::optional<std::uint32_t> target_size_kb;  // none or 0: no limit
  std::string background = "#FFFFFF";           // blank: white
  // Handed to decoding, not to the encoder call directly. A face mosaic step drops the EXIF data
  // even when this is on.
  bool keep_metadata = false;
  PipelineSaveMode save_mode = PipelineSaveMode::SameDir;
  std::string subfolder_name = "velmora-output";
  // Unset is an error for the CustomDir mode, found before any input is read.
  std::optional<std::string> custom_dir;
  std::string name_template = "{name}_out";
  std::uint32_t index_start = 1;
  std::uint8_t index_pad = 2;  // clamped to 1..6 when used
  // Ignored for a name that belongs to one of the run's own inputs, so a source is not replaced
  // even when this is on.
  bool overwrite = false;
};

// The position of an input becomes its index in events and results. Steps may include disabled
// ones, but step numbers and totals count only the enabled: 5 steps with 2 disabled report a total
// of 3.
struct PipelineRunRequest {
  std::vector<PathString> inputs;
  std::vector<PipelineStep> steps;
  PipelineOutputConfig output;
};

}  // namespace velmora::pipeline

namespace velmora::json {

template <>
struct Record<pipeline::RemoveBgStep> {
  using R = pipeline::RemoveBgStep;
  static constexpr std::string_view expecting = "struct PipelineStep::RemoveBg";
  static constexpr auto fields = std::tuple{req("id", &R::id), opt("enabled", &R::enabled)};
};
// The scale is a required key although the struct has a default for it.
template <>
struct Record<pipeline::UpscaleStep> {
  using R = pipeline::UpscaleStep;
  static constexpr std::string_view expecting = "struct PipelineStep::Upscale";
  static constexpr auto fields = std::tuple{req("id", &R::id), opt("enabled", &R::enabled), req("scale", &R::scale)};
};
template <>
struct Record<pipeline::WhiteBgStep> {
  using R = pipeline::WhiteBgStep;
  static constexpr std::string_view expecting = "struct PipelineStep::WhiteBg";
  static constexpr auto fields = std::tuple{req("id", &R::id), opt("enabled", &R::enabled), req("config", &R::config)};
};
template <>
struct Record<pipeline::ResizeStep> {
  using R = pipeline::ResizeStep;
  static constexpr std::string_view expecting = "struct PipelineStep::Resize";
  static constexpr auto fields =
      std::tuple{req("id", &R::id),         opt("enabled", &R::enabled),
                 req("mode", &R::mode),     opt("withoutEnlargement", &R::without_enlargement),
                 opt("filter", &R::filter), opt("background", &R::background)};
};
template <>
struct Record<pipeline::RotateStep> {
  using R = pipeline::RotateStep;
  static constexpr std::string_view expecting = "struct PipelineStep::Rotate";
  static constexpr auto fields = std::tuple{req("id", &R::id), opt("enabled", &R::enabled), opt("rotate", &R::rotate),
                                            opt("flipH", &R::flip_h), opt("flipV", &R::flip_v)};
};
template <>
struct Record<pipeline::WatermarkStep> {
  using R = pipeline::WatermarkStep;
  static constexpr std::string_view expecting = "struct PipelineStep::Watermark";
  static constexpr auto fields = std::tuple{req("id", &R::id), opt("enabled", &R::enabled), req("config", &R::config)};
};
// Here config is opt, unlike in the whiteBg and watermark steps; without it the step runs with a
// default-built style.
template <>
struct Record<pipeline::FaceMosaicStep> {
  using R = pipeline::FaceMosaicStep;
  static constexpr std::string_view expecting = "struct PipelineStep::FaceMosaic";
  static constexpr auto fields = std::tuple{req("id", &R::id), opt("enabled", &R::enabled), opt("config", &R::config)};
};
// The "type" value is looked up in the same name table that progress events use, so a step is
// reported under the word it was requested with.
template <>
struct Tagged<pipeline::PipelineStep> {
  static constexpr std::string_view tag = "type";
  static constexpr std::string_view expecting = "internally tagged enum PipelineStep";
  static constexpr auto names = pipeline::kStepTypeNames;
};

template <>
struct EnumNames<pipeline::PipelineOutputFormat> {
  static constexpr std::array<std::string_view, 5> names = {"original", "jpeg", "png", "pngLossy", "webp"};
};
template <>
struct EnumNames<pipeline::PipelineSaveMode> {
  static constexpr std::array<std::string_view, 3> names = {"sameDir", "subfolder", "customDir"};
};
// All the fields are opt, each backed by a default or an empty optional in the struct. The limits
// noted there, such as quality within 10..100, are applied on use and not in this table.
template <>
struct Record<pipeline::PipelineOutputConfig> {
  using R = pipeline::PipelineOutputConfig;
  static constexpr std::string_view expecting = "struct PipelineOutputConfig";
  static constexpr auto fields = std::tuple{opt("format", &R::format),
                                            opt("quality", &R::quality),
                                            opt("targetSizeKb", &R::target_size_kb),
                                            opt("background", &R::background),
                                            opt("keepMetadata", &R::keep_metadata),
                                            opt("saveMode", &R::save_mode),
                                            opt("subfolderName", &R::subfolder_name),
                                            opt("customDir", &R::custom_dir),
                                            opt("nameTemplate", &R::name_template),
                                            opt("indexStart", &R::index_start),
                                            opt("indexPad", &R::index_pad),
                                            opt("overwrite", &R::overwrite)};
};
// The three keys are required. The output key must be there even if the object under it leaves its
// own fields out.
template <>
struct Record<pipeline::PipelineRunRequest> {
  using R = pipeline::PipelineRunRequest;
  static constexpr std::string_view expecting = "struct PipelineRunRequest";
  static constexpr auto fields =
      std::tuple{req("inputs", &R::inputs), req("steps", &R::steps), req("output", &R::output)};
};

}  // namespace velmora::json
