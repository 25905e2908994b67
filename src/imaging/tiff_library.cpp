// libtiff is opened on the first TIFF file instead of being linked: it brings five compression
// libraries with it, and mapping and resolving them cost every process start, TIFF or not.
// The functions the system calls are defined here under their own names and forwarded to the
// library, so that the decoder and the metadata tool call them as before. Without the library
// no TIFF opens (TIFFClientOpenExt answers null, as for a file it cannot read), so the calls
// that take an open file are never reached.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
// Hidden, so that the window's executable, which exports its symbols, does not offer these
// forwarders to toolkit modules that link the library themselves.
#pragma GCC visibility push(hidden)
#include <tiffio.h>
#pragma GCC visibility pop

#include "platform/dynamic_library.h"

namespace {

#define VELMORA_TIFF_FUNCTIONS(X)         \
  X(TIFFClientOpenExt)                    \
  X(TIFFClose)                            \
  X(TIFFDefaultStripSize)                 \
  X(TIFFIsTiled)                          \
  X(TIFFNumberOfDirectories)              \
  X(TIFFNumberOfStrips)                   \
  X(TIFFNumberOfTiles)                    \
  X(TIFFOpenOptionsAlloc)                 \
  X(TIFFOpenOptionsFree)                  \
  X(TIFFOpenOptionsSetErrorHandlerExtR)   \
  X(TIFFOpenOptionsSetWarningHandlerExtR) \
  X(TIFFRGBAImageBegin)                   \
  X(TIFFRGBAImageEnd)                     \
  X(TIFFRGBAImageGet)                     \
  X(TIFFRGBAImageOK)                      \
  X(TIFFReadRawStrip)                     \
  X(TIFFReadRawTile)                      \
  X(TIFFSetDirectory)                     \
  X(TIFFSetErrorHandler)                  \
  X(TIFFSetWarningHandler)                \
  X(TIFFVGetField)                        \
  X(TIFFVGetFieldDefaulted)               \
  X(TIFFVSetField)                        \
  X(TIFFWriteDirectory)                   \
  X(TIFFWriteRawStrip)                    \
  X(TIFFWriteRawTile)                     \
  X(TIFFWriteScanline)

struct TiffLibrary {
  bool loaded = false;
  VELMORA_TIFF_FUNCTIONS(VELMORA_LIBRARY_FUNCTION)
};

const TiffLibrary& loaded_library() {
  static const TiffLibrary library = VELMORA_OPEN_LIBRARY(TiffLibrary, "libtiff.so.6", VELMORA_TIFF_FUNCTIONS);
  return library;
}

// The library of a call that needs an open file, which only the library can have made.
const TiffLibrary& opened() {
  const TiffLibrary& lib = loaded_library();
  if (!lib.loaded) std::abort();
  return lib;
}

}  // namespace

extern "C" {

TIFF* TIFFClientOpenExt(const char* name, const char* mode, thandle_t handle, TIFFReadWriteProc read,
                        TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size,
                        TIFFMapFileProc map, TIFFUnmapFileProc unmap, TIFFOpenOptions* options) {
  const TiffLibrary& lib = loaded_library();
  if (!lib.loaded) return nullptr;
  return lib.TIFFClientOpenExt(name, mode, handle, read, write, seek, close, size, map, unmap, options);
}

TIFFOpenOptions* TIFFOpenOptionsAlloc(void) {
  const TiffLibrary& lib = loaded_library();
  return lib.loaded ? lib.TIFFOpenOptionsAlloc() : nullptr;
}

void TIFFOpenOptionsFree(TIFFOpenOptions* options) {
  if (options) opened().TIFFOpenOptionsFree(options);
}

void TIFFOpenOptionsSetErrorHandlerExtR(TIFFOpenOptions* options, TIFFErrorHandlerExtR handler, void* data) {
  if (options) opened().TIFFOpenOptionsSetErrorHandlerExtR(options, handler, data);
}

void TIFFOpenOptionsSetWarningHandlerExtR(TIFFOpenOptions* options, TIFFErrorHandlerExtR handler, void* data) {
  if (options) opened().TIFFOpenOptionsSetWarningHandlerExtR(options, handler, data);
}

TIFFErrorHandler TIFFSetErrorHandler(TIFFErrorHandler handler) {
  const TiffLibrary& lib = loaded_library();
  return lib.loaded ? lib.TIFFSetErrorHandler(handler) : nullptr;
}

TIFFErrorHandler TIFFSetWarningHandler(TIFFErrorHandler handler) {
  const TiffLibrary& lib = loaded_library();
  return lib.loaded ? lib.TIFFSetWarningHandler(handler) : nullptr;
}

int TIFFSetField(TIFF* tif, uint32_t tag, ...) {
  va_list ap;
  va_start(ap, tag);
  const int ok = opened().TIFFVSetField(tif, tag, ap);
  va_end(ap);
  return ok;
}

int TIFFGetField(TIFF* tif, uint32_t tag, ...) {
  va_list ap;
  va_start(ap, tag);
  const int ok = opened().TIFFVGetField(tif, tag, ap);
  va_end(ap);
  return ok;
}

int TIFFGetFieldDefaulted(TIFF* tif, uint32_t tag, ...) {
  va_list ap;
  va_start(ap, tag);
  const int ok = opened().TIFFVGetFieldDefaulted(tif, tag, ap);
  va_end(ap);
  return ok;
}

void TIFFClose(TIFF* tif) { opened().TIFFClose(tif); }
uint32_t TIFFDefaultStripSize(TIFF* tif, uint32_t request) { return opened().TIFFDefaultStripSize(tif, request); }
int TIFFIsTiled(TIFF* tif) { return opened().TIFFIsTiled(tif); }
tdir_t TIFFNumberOfDirectories(TIFF* tif) { return opened().TIFFNumberOfDirectories(tif); }
uint32_t TIFFNumberOfStrips(TIFF* tif) { return opened().TIFFNumberOfStrips(tif); }
uint32_t TIFFNumberOfTiles(TIFF* tif) { return opened().TIFFNumberOfTiles(tif); }
int TIFFSetDirectory(TIFF* tif, tdir_t dir) { return opened().TIFFSetDirectory(tif, dir); }
int TIFFWriteDirectory(TIFF* tif) { return opened().TIFFWriteDirectory(tif); }

int TIFFRGBAImageOK(TIFF* tif, char message[1024]) { return opened().TIFFRGBAImageOK(tif, message); }
int TIFFRGBAImageBegin(TIFFRGBAImage* image, TIFF* tif, int stop, char message[1024]) {
  return opened().TIFFRGBAImageBegin(image, tif, stop, message);
}
int TIFFRGBAImageGet(TIFFRGBAImage* image, uint32_t* raster, uint32_t w, uint32_t h) {
  return opened().TIFFRGBAImageGet(image, raster, w, h);
}
void TIFFRGBAImageEnd(TIFFRGBAImage* image) { opened().TIFFRGBAImageEnd(image); }

tmsize_t TIFFReadRawStrip(TIFF* tif, uint32_t strip, void* buf, tmsize_t size) {
  return opened().TIFFReadRawStrip(tif, strip, buf, size);
}
tmsize_t TIFFReadRawTile(TIFF* tif, uint32_t tile, void* buf, tmsize_t size) {
  return opened().TIFFReadRawTile(tif, tile, buf, size);
}
tmsize_t TIFFWriteRawStrip(TIFF* tif, uint32_t strip, void* data, tmsize_t cc) {
  return opened().TIFFWriteRawStrip(tif, strip, data, cc);
}
tmsize_t TIFFWriteRawTile(TIFF* tif, uint32_t tile, void* data, tmsize_t cc) {
  return opened().TIFFWriteRawTile(tif, tile, data, cc);
}
int TIFFWriteScanline(TIFF* tif, void* buf, uint32_t row, uint16_t sample) {
  return opened().TIFFWriteScanline(tif, buf, row, sample);
}

}  // extern "C"
