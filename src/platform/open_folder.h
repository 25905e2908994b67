#pragma once
// "Open this folder": the folder made when missing, then handed to the desktop's opener
// (xdg-open) as one argument.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmora::platform {

// Answers the folder's path as text. "cannot create {what} directory: {reason}",
// "cannot open Finder: {reason}" when the opener cannot start, "Finder could not open {path}"
// when it fails.
Result<std::string> open_folder(const std::filesystem::path& dir, std::string_view what);

}  // namespace velmora::platform
