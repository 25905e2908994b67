#pragma once
// Frame split: the edited animation cut into one file per frame by gifsicle's explode mode and
// saved as numbered PNG, JPEG, GIF or WebP files.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/cancel.h"
#include "core/result.h"
#include "gif/manager.h"
#include "gif/request.h"

namespace velmora::gif {

// The prefix without the characters file systems refuse, trimmed; "frame" when nothing is left.
std::string clean_frame_prefix(std::string_view prefix);
// "{prefix}_{index}.{ext}", the index from 1 padded to max(3, digits of the count).
std::string frame_file_name(const std::string& prefix, std::size_t index, std::size_t count, GifSplitFormat format);

Cancellable<GifSplitResult> split_gif_frames(const GifSplitFramesRequest& request,
                                             const std::filesystem::path& work_dir, GifManager& manager);

}  // namespace velmora::gif
