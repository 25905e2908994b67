/*
 * Declares the argument records of the two imaging commands and maps their JSON keys to members.
 * Call::args walks these field lists before a body runs, so a body sees only arguments that were
 * read in full.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <cstdint>
#include <string>
#include <vector>

#include "app/call.h"
#include "imaging/probe.h"
#include "imaging/thumbnail.h"

namespace velmora::commands {

struct ProbeArgs {
  std::vector<PathString> paths;
};
struct ThumbnailArgs {
  PathString path;
  // Stays in force when maxEdge is absent or null.
  std::uint32_t max_edge = imaging::kThumbnailDefaultEdge;
};

Result<std::vector<imaging::ImageProbe>> probe_images(Call& call, const ProbeArgs& args);
Result<std::string> get_thumbnail(Call& call, const ThumbnailArgs& args);

}  // namespace velmora::commands

namespace velmora::json {
template <>
struct Record<commands::ProbeArgs> {
  static constexpr std::string_view expecting = "struct ProbeArgs";
  static constexpr auto fields = std::tuple{req("paths", &commands::ProbeArgs::paths)};
};
template <>
struct Record<commands::ThumbnailArgs> {
  using A = commands::ThumbnailArgs;
  static constexpr std::string_view expecting = "struct ThumbnailArgs";
  // The JSON key is maxEdge, not the member's name.
  static constexpr auto fields = std::tuple{req("path", &A::path), opt("maxEdge", &A::max_edge)};
};
}  // namespace velmora::json
