#pragma once
// Subject detection over a list of files: each path's detection, error or cancellation, reported
// as it finishes and answered in input order.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/cancel.h"
#include "subject/detection.h"

namespace velmora::subject {

inline constexpr std::string_view kProgressEvent = "velmora://subject-detect-progress";

struct SubjectDetectBatchItem {
  std::size_t index = 0;
  std::string path;
  std::optional<SubjectDetection> detection;
  std::optional<std::string> error;
  bool cancelled = false;
};

// One path at a time when the model engine is asked for or no vision engine exists (the model
// steps take turns on one session anyway); else half the processors, at most 3.
std::size_t detect_worker_count(std::optional<AutoCropEngine> engine, bool vision_available, unsigned processors);

std::vector<SubjectDetectBatchItem> detect_subjects(const std::vector<std::string>& paths,
                                                    std::optional<AutoCropEngine> engine, SubjectDetectManager& manager,
                                                    removebg::RemoveBgManager& remove_bg, const ModelPaths& models,
                                                    const CancelFlag& cancel,
                                                    const std::function<void(const SubjectDetectBatchItem&)>& emit);

}  // namespace velmora::subject

namespace velmora::json {
template <>
struct Record<subject::SubjectDetectBatchItem> {
  using B = subject::SubjectDetectBatchItem;
  static constexpr auto fields = std::tuple{field("index", &B::index), field("path", &B::path),
                                            field("detection", &B::detection), field("error", &B::error),
                                            field("cancelled", &B::cancelled)};
};
}  // namespace velmora::json
