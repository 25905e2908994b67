#pragma once
// The background-removal model as a subject detector: the image cut out at most 1024 pixels on
// its long side through the application's cutout service, its alpha's bounds scaled back.

#include <optional>

#include "core/result.h"
#include "subject/detection.h"

namespace velmora::subject {

struct ModelSubject {
  SubjectRect subject;
  SubjectPoint centroid;
  double confidence = 0;
};

// The subject the model cuts out of `image`, none when it finds nothing, or the model's error.
Result<std::optional<ModelSubject>> detect_with_birefnet(const imaging::RgbaImage& image,
                                                         removebg::RemoveBgManager& remove_bg,
                                                         const std::filesystem::path& model);

}  // namespace velmora::subject
