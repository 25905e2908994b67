/*
 * Carries the automatic crop's settings from JSON to a finished plan: AutoCropParams is read
 * through the specialisations at the end, then passed with an optional SubjectDetection to
 * compute_auto_crop, which answers an AutoCropPlan. The crop size is a variant of three forms,
 * told apart in JSON by a tag. Names in each list stand in the order of the enumerators or variant
 * alternatives they spell, so a change to one side must be made to the other.
 */
#pragma once
// Framing an image around its subject: the settings of the automatic crop, their JSON forms, and
// the computation of the crop rectangle, the output size and the flags the resize tool reports.

#include <cstdint>
#include <optional>
#include <variant>

#include "core/json_read.h"
#include "core/json_shape.h"
#include "core/result.h"
#include "subject/detection.h"

namespace velmora::subject {

enum class AutoCropStrategy { FitSubject, SmartCover };
enum class AutoCropMarginUnit { Percent, Px };
enum class AutoCropOverflow { ClampInside, PadCanvas };
// detection.h declares this enum ahead of its definition with no underlying type, so it must keep
// the default one here; naming another type would make the two declarations conflict.
enum class AutoCropEngine { Auto, Birefnet };

// Both sides are required when read from JSON, so the zeros are only the values of an object built
// in code.
struct FixedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct FixedRatio {
  double ratio_w = 0;
  double ratio_h = 0;
};
struct FitContent {};
using AutoCropSizeSpec = std::variant<FixedSize, FixedRatio, FitContent>;

struct AutoCropParams {
  AutoCropStrategy strategy = AutoCropStrategy::FitSubject;
  // Spelled out because a variant left to itself holds its first alternative with that type's own
  // defaults, here a FixedSize of 0 by 0.
  AutoCropSizeSpec size_spec = FixedSize{1200, 1200};
  double margin_percent = 10;
  AutoCropMarginUnit margin_unit = AutoCropMarginUnit::Percent;
  std::uint32_t margin_px = 40;
  AutoCropOverflow overflow = AutoCropOverflow::ClampInside;
  bool transparent_pad = false;
  bool protect_faces = true;
  AutoCropEngine engine = AutoCropEngine::Auto;
  std::optional<SubjectRect> custom_rect;
};

struct AutoCropPlan {
  double left = 0, top = 0, width = 0, height = 0;  // source pixels; may reach past the image
  double scale = 1;                                 // output over crop size, the larger axis
  // Starting at 1 keeps a plan that has not been filled in from having an empty output.
  std::uint32_t output_width = 1, output_height = 1;
  bool not_enlarged = false;
  bool canvas_padded = false;
  bool margin_clamped = false;
  bool subject_near_edge = false;
  bool fallback_center = false;
};

// Pure arithmetic; none for `detection` means the centred default subject.
Result<AutoCropPlan> compute_auto_crop(std::uint32_t width, std::uint32_t height,
                                       const std::optional<SubjectDetection>& detection, const AutoCropParams& params,
                                       bool without_enlargement);

}  // namespace velmora::subject

namespace velmora::json {
template <>
struct EnumNames<subject::AutoCropStrategy> {
  static constexpr std::array<std::string_view, 2> names = {"fitSubject", "smartCover"};
};
template <>
struct EnumNames<subject::AutoCropMarginUnit> {
  static constexpr std::array<std::string_view, 2> names = {"percent", "px"};
};
template <>
struct EnumNames<subject::AutoCropOverflow> {
  static constexpr std::array<std::string_view, 2> names = {"clampInside", "padCanvas"};
};
template <>
struct EnumNames<subject::AutoCropEngine> {
  static constexpr std::array<std::string_view, 2> names = {"auto", "birefnet"};
};
template <>
struct Record<subject::FixedSize> {
  using R = subject::FixedSize;
  static constexpr std::string_view expecting = "struct variant AutoCropSizeSpec::FixedSize";
  static constexpr auto fields = std::tuple{req("width", &R::width), req("height", &R::height)};
};
template <>
struct Record<subject::FixedRatio> {
  using R = subject::FixedRatio;
  static constexpr std::string_view expecting = "struct variant AutoCropSizeSpec::FixedRatio";
  static constexpr auto fields = std::tuple{req("ratioW", &R::ratio_w), req("ratioH", &R::ratio_h)};
};
// Keys beside a fitContent tag are ignored, whatever they hold.
template <>
struct Read<subject::FitContent> {
  static Result<subject::FitContent> read(const Json&, Source) { return subject::FitContent{}; }
};
template <>
struct Shape<subject::FitContent> {
  static OJson describe() { return OJson::object(); }
};
template <>
struct Tagged<subject::AutoCropSizeSpec> {
  // The tag sits beside the payload's keys in one object, such as
  // {"kind":"fixedRatio","ratioW":16,"ratioH":9}.
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view expecting = "internally tagged enum AutoCropSizeSpec";
  static constexpr std::array<std::string_view, 3> names = {"fixedSize", "fixedRatio", "fitContent"};
};
template <>
struct Record<subject::AutoCropParams> {
  using R = subject::AutoCropParams;
  static constexpr std::string_view expecting = "struct AutoCropParams";
  // Each key is optional, so an empty object gives the member defaults of AutoCropParams: a 1200
  // by 1200 output with a 10 percent margin. A sizeSpec that is given must still carry the keys
  // its own form requires.
  static constexpr auto fields = std::tuple{
      opt("strategy", &R::strategy),     opt("sizeSpec", &R::size_spec),
      opt("marginPercent", &R::margin_percent), opt("marginUnit", &R::margin_unit),
      opt("marginPx", &R::margin_px),     opt("overflow", &R::overflow),
      opt("transparentPad", &R::transparent_pad), opt("protectFaces", &R::protect_faces),
      opt("engine", &R::engine),         opt("customRect", &R::custom_rect)};
};
}  // namespace velmora::json
