#pragma once
// Framing an image around its subject: the settings of the automatic crop, their JSON forms, and
// the computation of the crop rectangle, the output size and the flags the resize tool reports.

#include <cstdint>
#include <optional>
#include <variant>

#include "core/json_read.h"
#include "core/result.h"
#include "subject/detection.h"

namespace velmora::subject {

enum class AutoCropStrategy { fitSubject, smartCover };
enum class AutoCropMarginUnit { percent, px };
enum class AutoCropOverflow { clampInside, padCanvas };
enum class AutoCropEngine { auto_, birefnet };

struct FixedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct FixedRatio {
  double ratioW = 0;
  double ratioH = 0;
};
struct FitContent {};
using AutoCropSizeSpec = std::variant<FixedSize, FixedRatio, FitContent>;

struct AutoCropParams {
  AutoCropStrategy strategy = AutoCropStrategy::fitSubject;
  AutoCropSizeSpec sizeSpec = FixedSize{1200, 1200};
  double marginPercent = 10;
  AutoCropMarginUnit marginUnit = AutoCropMarginUnit::percent;
  std::uint32_t marginPx = 40;
  AutoCropOverflow overflow = AutoCropOverflow::clampInside;
  bool transparentPad = false;
  bool protectFaces = true;
  AutoCropEngine engine = AutoCropEngine::auto_;
  std::optional<SubjectRect> customRect;
};

struct AutoCropPlan {
  double left = 0, top = 0, width = 0, height = 0;  // source pixels; may reach past the image
  double scale = 1;                                 // output over crop size, the larger axis
  std::uint32_t outputWidth = 1, outputHeight = 1;
  bool notEnlarged = false;
  bool canvasPadded = false;
  bool marginClamped = false;
  bool subjectNearEdge = false;
  bool fallbackCenter = false;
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
  static constexpr auto fields = std::tuple{req("ratioW", &R::ratioW), req("ratioH", &R::ratioH)};
};
// Keys beside a fitContent tag are ignored, whatever they hold.
template <>
struct Read<subject::FitContent> {
  static Result<subject::FitContent> read(const Json&, Source) { return subject::FitContent{}; }
};
template <>
struct Tagged<subject::AutoCropSizeSpec> {
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view expecting = "internally tagged enum AutoCropSizeSpec";
  static constexpr std::array<std::string_view, 3> names = {"fixedSize", "fixedRatio", "fitContent"};
};
template <>
struct Record<subject::AutoCropParams> {
  using R = subject::AutoCropParams;
  static constexpr std::string_view expecting = "struct AutoCropParams";
  static constexpr auto fields = std::tuple{
      opt("strategy", &R::strategy),     opt("sizeSpec", &R::sizeSpec),
      opt("marginPercent", &R::marginPercent), opt("marginUnit", &R::marginUnit),
      opt("marginPx", &R::marginPx),     opt("overflow", &R::overflow),
      opt("transparentPad", &R::transparentPad), opt("protectFaces", &R::protectFaces),
      opt("engine", &R::engine),         opt("customRect", &R::customRect)};
};
}  // namespace velmora::json
