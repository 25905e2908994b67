#pragma once
// Whole writes on open descriptors that survive interruptions. (Path components, file names and
// extensions: core/paths.h; reading a source file: core/source_file.h.)

#include <cstdint>

#include "imaging/image.h"

namespace velmora::imaging {

// Writes every byte; false with `error` set (errno, or ENOSPC for a write that made no progress).
bool write_all(int fd, ByteView bytes, int& error);

}  // namespace velmora::imaging
