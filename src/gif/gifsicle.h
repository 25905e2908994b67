#pragma once
// The one place gifsicle is started: found, spawned with an argument vector (never a shell),
// watched until it ends, killed and reaped on cancel or time-out.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/cancel.h"
#include "core/result.h"

namespace velmora::gif {

// VELMORA_GIFSICLE_BIN (trimmed), then "gifsicle" beside our executable, then the system's.
std::optional<std::filesystem::path> find_gifsicle();

// `args` without the program name. Stops as cancelled, or fails with the time-out text or up to
// four lines of gifsicle's error output; standard output is discarded.
Cancellable<void> run_gifsicle_command(const std::vector<std::string>& args, const CancelFlag& cancel,
                                       std::chrono::seconds timeout);

// Up to four trimmed, non-empty lines of `err` joined by " | "; the fallback text when none.
std::string gifsicle_error_text(const std::string& err);

}  // namespace velmora::gif
