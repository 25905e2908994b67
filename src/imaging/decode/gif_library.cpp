// giflib is opened on the first GIF instead of being linked: only the GIF tools read GIFs, and
// mapping and resolving it cost every process start. The functions the frame reader calls are
// defined here under their own names and forwarded to the library. Without the library DGifOpen
// answers null, which the reader reports as for a file it cannot read, so the calls that take
// an open file are never reached.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
// Hidden, so that the window's executable, which exports its symbols, does not offer these
// forwarders to toolkit modules that link the library themselves.
#pragma GCC visibility push(hidden)
#include <gif_lib.h>
#pragma GCC visibility pop

#include "platform/dynamic_library.h"

namespace {

#define VELMORA_GIF_FUNCTIONS(X) \
  X(DGifCloseFile)               \
  X(DGifExtensionToGCB)          \
  X(DGifGetExtension)            \
  X(DGifGetExtensionNext)        \
  X(DGifGetImageDesc)            \
  X(DGifGetLine)                 \
  X(DGifGetRecordType)           \
  X(DGifOpen)

struct GifLibrary {
  bool loaded = false;
  VELMORA_GIF_FUNCTIONS(VELMORA_LIBRARY_FUNCTION)
};

const GifLibrary& loaded_library() {
  static const GifLibrary library = VELMORA_OPEN_LIBRARY(GifLibrary, "libgif.so.7", VELMORA_GIF_FUNCTIONS);
  return library;
}

// The library of a call that takes an open file, which only the library can have made.
const GifLibrary& opened() {
  const GifLibrary& lib = loaded_library();
  if (!lib.loaded) std::abort();
  return lib;
}

}  // namespace

extern "C" {

GifFileType* DGifOpen(void* user, InputFunc read, int* error) {
  const GifLibrary& lib = loaded_library();
  if (lib.loaded) return lib.DGifOpen(user, read, error);
  if (error) *error = D_GIF_ERR_OPEN_FAILED;
  return nullptr;
}

int DGifCloseFile(GifFileType* gif, int* error) { return opened().DGifCloseFile(gif, error); }
int DGifGetRecordType(GifFileType* gif, GifRecordType* type) { return opened().DGifGetRecordType(gif, type); }
int DGifGetImageDesc(GifFileType* gif) { return opened().DGifGetImageDesc(gif); }
int DGifGetLine(GifFileType* gif, GifPixelType* line, int length) { return opened().DGifGetLine(gif, line, length); }
int DGifGetExtension(GifFileType* gif, int* code, GifByteType** extension) {
  return opened().DGifGetExtension(gif, code, extension);
}
int DGifGetExtensionNext(GifFileType* gif, GifByteType** extension) {
  return opened().DGifGetExtensionNext(gif, extension);
}
int DGifExtensionToGCB(const size_t length, const GifByteType* extension, GraphicsControlBlock* gcb) {
  return opened().DGifExtensionToGCB(length, extension, gcb);
}

}  // extern "C"
