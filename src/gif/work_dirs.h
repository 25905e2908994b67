#pragma once
// The folders the GIF tool works in, all private to the user: under the application cache
// directory, or, when that is unknown, in a 0700 folder of the system temporary directory that
// carries the user id and is checked to be ours and no symbolic link (never a shared name).

#include <filesystem>
#include <string_view>

#include "core/app_dirs.h"
#include "core/result.h"

namespace velmora::gif {

// "{temp}/{name}-{uid}", created 0700 when missing; refused when it is a symbolic link, not a
// folder, not ours, or open to others.
Result<std::filesystem::path> private_temp_dir(std::string_view name);

// `{base}/gif-preview` and `{base}/gif-tmp`, created 0700 (their parents as usual).
Result<std::filesystem::path> gif_preview_dir(const AppDirs& dirs);
Result<std::filesystem::path> gif_work_dir(const AppDirs& dirs);

}  // namespace velmora::gif
