#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <vector>

#include "app/call.h"
#include "pipeline/report.h"
#include "pipeline/request.h"

namespace velmora::pipeline::commands {

struct PipelineRunArgs {
  PipelineRunRequest request;
};

Result<std::vector<PipelineRunItem>> pipeline_run(Call& call, const PipelineRunArgs& args);
Result<bool> cancel_pipeline(Call& call, const NoArgs& args);

}  // namespace velmora::pipeline::commands

namespace velmora::json {
template <>
struct Record<pipeline::commands::PipelineRunArgs> {
  static constexpr std::string_view expecting = "struct PipelineRunArgs";
  static constexpr auto fields = std::tuple{req("request", &pipeline::commands::PipelineRunArgs::request)};
};
}  // namespace velmora::json
