/*
 * Lets libtiff read from and write to memory by giving it callbacks that work on a TiffMemory.
 * open_tiff picks the direction from the mode, and the callbacks then share that object's
 * position, buffer and error flag. The object must therefore outlive the handle and stay at the
 * same address. Results should be judged after the handle closes, since closing can still write.
 */
#include "metadata/tiff_io.h"

#include <cstring>

namespace velmora::metadata {

namespace {

TiffMemory& memory_of(thandle_t h) { return *static_cast<TiffMemory*>(h); }

std::uint64_t size_of(const TiffMemory& m) { return m.writing ? m.sink.size() : m.source.size(); }

// Returns a short count near the end: with 100 bytes and the position at 90, a request for 20
// yields 10.
tmsize_t read_proc(thandle_t h, void* out, tmsize_t n) {
  TiffMemory& m = memory_of(h);
  const std::uint64_t size = size_of(m);
  if (n < 0 || m.at >= size) return 0;
  const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), size - m.at);
  std::memcpy(out, (m.writing ? m.sink.data() : m.source.data()) + m.at, count);
  m.at += count;
  return static_cast<tmsize_t>(count);
}

// Grows the buffer only when the write passes its end, so libtiff can seek back and patch earlier
// bytes.
tmsize_t write_proc(thandle_t h, void* in, tmsize_t n) {
  TiffMemory& m = memory_of(h);
  if (!m.writing || n < 0) return -1;
  const std::uint64_t end = m.at + static_cast<std::uint64_t>(n);
  if (end > m.sink.size()) m.sink.resize(end);
  std::memcpy(m.sink.data() + m.at, in, static_cast<std::size_t>(n));
  m.at = end;
  return n;
}

toff_t seek_proc(thandle_t h, toff_t offset, int whence) {
  TiffMemory& m = memory_of(h);
  std::uint64_t base = whence == SEEK_CUR ? m.at : whence == SEEK_END ? size_of(m) : 0;
  m.at = base + offset;
  return m.at;
}

int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return size_of(memory_of(h)); }
int map_proc(thandle_t h, void** base, toff_t* size) {
  TiffMemory& m = memory_of(h);
  if (m.writing) return 0;
  *base = const_cast<std::uint8_t*>(m.source.data());
  *size = m.source.size();
  return 1;
}
void unmap_proc(thandle_t, void*, toff_t) {}

// A nonzero return keeps libtiff from also calling its global handler.
int on_error(TIFF*, void* user, const char*, const char*, va_list) {
  static_cast<TiffMemory*>(user)->failed = true;
  return 1;
}
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TiffHandle open_tiff(TiffMemory& memory, const char* mode) {
  static const bool silenced = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)silenced;
  // Set before opening, because libtiff already uses the callbacks while it opens.
  memory.writing = mode[0] == 'w';
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, &memory);
  TIFF* t = TIFFClientOpenExt("memory", mode, &memory, read_proc, write_proc, seek_proc, close_proc, size_proc,
                              map_proc, unmap_proc, options);
  TIFFOpenOptionsFree(options);
  return TiffHandle(t);
}

}  // namespace velmora::metadata
