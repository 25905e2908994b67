#pragma once
// Work files that a GIF job of a process killed mid-run left in a work folder. Only this tool's
// own names, carrying the pid of a process that no longer runs, are removed, and never through a
// symbolic link.

#include <filesystem>

namespace velmora::gif {

// Removes, directly in `dir`, "{work prefix}-{pid}-{n}.gif" files and "explode-{pid}-{n}"
// folders whose pid is not a running process. Errors are ignored: the sweep is housekeeping.
void sweep_stale_work_files(const std::filesystem::path& dir);

}  // namespace velmora::gif
