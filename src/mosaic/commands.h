/*
 * Defines the arguments each command accepts and how they are read from JSON. Every argument
 * struct has a matching Record that pairs JSON keys with members, and the command functions
 * receive the filled struct with the Call that gives access to the app. A new argument therefore
 * needs both a member and a Record entry.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <cstddef>
#include <optional>
#include <vector>

#include "app/call.h"
#include "core/json_null.h"
#include "mosaic/request.h"

namespace velmora::mosaic::commands {

struct DetectImageArgs {
  PathString path;
  std::optional<bool> high_recall;  // absent or null: false
};
// One high_recall choice applies to all the paths of the batch.
struct DetectBatchArgs {
  std::vector<PathString> paths;
  std::optional<bool> high_recall;
};
// Each request stands for one item of the batch, so settings can differ between items.
struct MosaicImagesArgs {
  std::vector<FaceMosaicRequest> requests;
};
struct MosaicCopyArgs {
  FaceMosaicCopyRequest request;
};

Result<FaceDetectionResult> face_detect_image(Call& call, const DetectImageArgs& args);
Result<std::vector<FaceDetectBatchItem>> face_detect_batch(Call& call, const DetectBatchArgs& args);
Result<bool> cancel_face_detect(Call& call, const NoArgs& args);
Result<std::vector<FaceMosaicBatchItem>> face_mosaic_images(Call& call, const MosaicImagesArgs& args);
// Success carries no data, only a null; failure carries the error text.
Result<std::nullptr_t> face_mosaic_copy(Call& call, const MosaicCopyArgs& args);
Result<bool> cancel_face_mosaic(Call& call, const NoArgs& args);

}  // namespace velmora::mosaic::commands

namespace velmora::json {
// The key is "highRecall" while the member is high_recall: the two are tied only here, so renaming
// the member leaves the JSON unchanged, but changing the key breaks callers.
template <>
struct Record<mosaic::commands::DetectImageArgs> {
  using A = mosaic::commands::DetectImageArgs;
  static constexpr std::string_view expecting = "struct DetectImageArgs";
  static constexpr auto fields = std::tuple{req("path", &A::path), opt("highRecall", &A::high_recall)};
};
template <>
struct Record<mosaic::commands::DetectBatchArgs> {
  using A = mosaic::commands::DetectBatchArgs;
  static constexpr std::string_view expecting = "struct DetectBatchArgs";
  // The list must be present, while highRecall may be left out.
  static constexpr auto fields = std::tuple{req("paths", &A::paths), opt("highRecall", &A::high_recall)};
};
template <>
struct Record<mosaic::commands::MosaicImagesArgs> {
  static constexpr std::string_view expecting = "struct MosaicImagesArgs";
  static constexpr auto fields = std::tuple{req("requests", &mosaic::commands::MosaicImagesArgs::requests)};
};
template <>
struct Record<mosaic::commands::MosaicCopyArgs> {
  static constexpr std::string_view expecting = "struct MosaicCopyArgs";
  static constexpr auto fields = std::tuple{req("request", &mosaic::commands::MosaicCopyArgs::request)};
};
}  // namespace velmora::json
