#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <optional>

#include "app/call.h"
#include "subject/autocrop.h"

namespace velmora::subject::commands {

struct DetectBoundsArgs {
  PathString path;
  std::optional<AutoCropEngine> engine;
};

Result<OJson> subject_detect_capabilities(Call& call, const NoArgs& args);
Result<OJson> detect_subject_bounds(Call& call, const DetectBoundsArgs& args);
Result<OJson> detect_subjects_batch(Call& call);
Result<OJson> cancel_detect_subjects(Call& call);

}  // namespace velmora::subject::commands

namespace velmora::json {
template <>
struct Record<subject::commands::DetectBoundsArgs> {
  using A = subject::commands::DetectBoundsArgs;
  static constexpr std::string_view expecting = "struct DetectBoundsArgs";
  static constexpr auto fields = std::tuple{req("path", &A::path), opt("engine", &A::engine)};
};
}  // namespace velmora::json
