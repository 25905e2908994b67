#pragma once
// Replacing a user's file in place (rotate and metadata cleaning over their source). The new
// content is written to an unnamed file, synced, and named only for the rename over the real
// file, so neither a failure nor a kill during the write leaves the source changed or a stray
// file beside it.

#include <filesystem>
#include <string>

#include "core/result.h"
#include "imaging/image.h"

namespace velmora::imaging {

// Writes `bytes` over `file`, following symbolic links (the link stays a link), keeping the
// replaced file's permission bits and, where allowed, its owner. `shown` names the file in
// errors.
Status replace_file_in_place(const std::filesystem::path& file, ByteView bytes, const std::string& shown);

}  // namespace velmora::imaging
