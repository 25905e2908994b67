#pragma once
// libtiff on bytes in memory: a reader over a view and a writer into a growing buffer, each
// collecting whether libtiff reported an error.

#include <tiffio.h>

#include <memory>

#include "metadata/bytes.h"

namespace velmora::metadata {

struct TiffMemory {
  ByteView source;  // reading
  Bytes sink{};     // writing
  bool writing = false;
  std::uint64_t at = 0;
  bool failed = false;
};

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// mode "rm" reads `memory.source`; "w" writes into `memory.sink`.
TiffHandle open_tiff(TiffMemory& memory, const char* mode);

}  // namespace velmora::metadata
