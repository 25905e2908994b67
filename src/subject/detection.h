#pragma once
// Where an image's main subject lies: the detection record and the engine cascade. The image's own
// transparency answers first, then the background-removal model (subject/birefnet.h), then the
// centred default; the system vision requests do not exist on this platform and are reported
// unavailable (subject/vision.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "core/result.h"
#include "imaging/image.h"

namespace velmora::removebg {
class RemoveBgManager;
}

namespace velmora::subject {

class SubjectDetectManager;
enum class AutoCropEngine;

struct SubjectRect {
  double x = 0, y = 0, width = 0, height = 0;
};
struct SubjectPoint {
  double x = 0, y = 0;
};
enum class SubjectSource { Alpha, VisionForeground, VisionSaliency, Birefnet, FallbackCenter };

struct SubjectDetection {
  std::string path;  // empty for a raster in memory
  std::uint32_t width = 0, height = 0;
  SubjectRect subject;
  SubjectPoint centroid;
  std::vector<SubjectRect> faces;
  SubjectSource source = SubjectSource::FallbackCenter;
  double confidence = 0;
  std::uint64_t elapsed_ms = 0;
  bool cached = false;
};

struct AlphaStats {
  SubjectRect bounds;
  SubjectPoint centroid;
  double coverage = 0;
};

// Subject pixels have alpha ≥ `min_alpha`; with `need_transparent_share`, fewer than 1 % of pixels
// at alpha ≤ 10 means the image has no usable transparency.
std::optional<AlphaStats> alpha_bounds(const imaging::RgbaImage& image, std::uint8_t min_alpha,
                                       bool need_transparent_share);

// The default subject: 70 % of each side, centred.
SubjectDetection centre_fallback(std::uint32_t width, std::uint32_t height);

struct Capabilities {
  bool vision_available = false;
  bool vision_foreground_available = false;
};
Capabilities detect_capabilities();

struct ModelPaths {
  std::optional<std::filesystem::path> model;  // the installed background-removal model
};

Result<SubjectDetection> detect_subject_rgba(const imaging::RgbaImage& image, AutoCropEngine engine,
                                             removebg::RemoveBgManager& remove_bg, const ModelPaths& paths);

// Reads and decodes the file (sRGB), answering from the manager's cache for an unchanged file.
// `engine` none and "auto" detect alike but are cached apart.
Result<SubjectDetection> detect_subject_for_path(const std::string& path, std::optional<AutoCropEngine> engine,
                                                 SubjectDetectManager& manager, removebg::RemoveBgManager& remove_bg,
                                                 const ModelPaths& paths);

OJson to_json(const SubjectRect& r);
OJson to_json(const SubjectDetection& d);

}  // namespace velmora::subject

namespace velmora::json {
template <>
struct Record<subject::SubjectRect> {
  using R = subject::SubjectRect;
  static constexpr std::string_view expecting = "struct SubjectRect";
  static constexpr auto fields =
      std::tuple{req("x", &R::x), req("y", &R::y), req("width", &R::width), req("height", &R::height)};
};
template <>
struct Record<subject::SubjectPoint> {
  using R = subject::SubjectPoint;
  static constexpr auto fields = std::tuple{field("x", &R::x), field("y", &R::y)};
};
template <>
struct Record<subject::SubjectDetection> {
  using D = subject::SubjectDetection;
  static constexpr auto fields =
      std::tuple{field("path", &D::path),         field("width", &D::width),           field("height", &D::height),
                 field("subject", &D::subject),   field("centroid", &D::centroid),     field("faces", &D::faces),
                 field("source", &D::source),     field("confidence", &D::confidence), field("elapsedMs", &D::elapsed_ms),
                 field("cached", &D::cached)};
};
template <>
struct Record<subject::Capabilities> {
  using C = subject::Capabilities;
  static constexpr auto fields =
      std::tuple{field("visionAvailable", &C::vision_available),
                 field("visionForegroundAvailable", &C::vision_foreground_available),
                 computed("platform", +[](const C&) { return std::string("linux"); })};
};
template <>
struct EnumNames<subject::SubjectSource> {
  static constexpr std::array<std::string_view, 5> names = {"alpha", "visionForeground", "visionSaliency", "birefnet",
                                                            "fallbackCenter"};
};
}  // namespace velmora::json
