/*
 * Declares the argument records and bodies of the subject detection commands, with the JSON forms
 * from which the arguments are read. One command detects a single path, another a list, and the
 * other two report capabilities and cancel a batch.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <optional>
#include <vector>

#include "app/call.h"
#include "subject/autocrop.h"
#include "subject/batch.h"
#include "subject/detection.h"

namespace velmora::subject::commands {

struct DetectBoundsArgs {
  PathString path;
  std::optional<AutoCropEngine> engine;
};

Result<Capabilities> subject_detect_capabilities(Call& call, const NoArgs& args);
Result<SubjectDetection> detect_subject_bounds(Call& call, const DetectBoundsArgs& args);
struct DetectBatchArgs {
  std::vector<PathString> paths;
  // One choice applies to the whole list, and it also decides how many paths run at once.
  std::optional<AutoCropEngine> engine;
};

Result<std::vector<SubjectDetectBatchItem>> detect_subjects_batch(Call& call, const DetectBatchArgs& args);
Result<bool> cancel_detect_subjects(Call& call, const NoArgs& args);

}  // namespace velmora::subject::commands

namespace velmora::json {
template <>
struct Record<subject::commands::DetectBoundsArgs> {
  using A = subject::commands::DetectBoundsArgs;
  static constexpr std::string_view expecting = "struct DetectBoundsArgs";
  // The engine may be left out, which leaves it none; detection then proceeds as for Auto.
  static constexpr auto fields = std::tuple{req("path", &A::path), opt("engine", &A::engine)};
};
template <>
struct Record<subject::commands::DetectBatchArgs> {
  using A = subject::commands::DetectBatchArgs;
  static constexpr std::string_view expecting = "struct DetectBatchArgs";
  static constexpr auto fields = std::tuple{req("paths", &A::paths), opt("engine", &A::engine)};
};
}  // namespace velmora::json
