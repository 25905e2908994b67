#pragma once
// Reading the user's source file whole.

#include <string>

#include "core/result.h"
#include "metadata/bytes.h"

namespace velmora::metadata {

// "cannot read {}: {}" with the path and the system's reason.
Result<Bytes> read_source_file(const std::string& path);

}  // namespace velmora::metadata
