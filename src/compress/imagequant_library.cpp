// libimagequant is opened on the first quantised PNG instead of being linked: it brings the
// OpenMP runtime with it, and mapping and resolving both cost every process start. The
// functions the quantiser calls are defined here under their own names and forwarded to the
// library. Without the library liq_attr_create answers null, which the quantiser already
// reports, so the calls that take its objects are never reached.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
// Hidden, so that the window's executable, which exports its symbols, does not offer these
// forwarders to toolkit modules that link the library themselves.
#pragma GCC visibility push(hidden)
#include <libimagequant.h>
#pragma GCC visibility pop

#include "platform/dynamic_library.h"

namespace {

#define VELMORA_LIQ_FUNCTIONS(X) \
  X(liq_attr_create)             \
  X(liq_attr_destroy)            \
  X(liq_get_palette)             \
  X(liq_image_create_rgba)       \
  X(liq_image_destroy)           \
  X(liq_image_quantize)          \
  X(liq_result_destroy)          \
  X(liq_set_dithering_level)     \
  X(liq_set_max_colors)          \
  X(liq_set_quality)             \
  X(liq_write_remapped_image)

struct LiqLibrary {
  bool loaded = false;
  VELMORA_LIQ_FUNCTIONS(VELMORA_LIBRARY_FUNCTION)
};

const LiqLibrary& loaded_library() {
  static const LiqLibrary library = VELMORA_OPEN_LIBRARY(LiqLibrary, "libimagequant.so.0", VELMORA_LIQ_FUNCTIONS);
  return library;
}

// The library of a call that takes one of its objects, which only the library can have made.
const LiqLibrary& opened() {
  const LiqLibrary& lib = loaded_library();
  if (!lib.loaded) std::abort();
  return lib;
}

}  // namespace

extern "C" {

liq_attr* liq_attr_create(void) {
  const LiqLibrary& lib = loaded_library();
  return lib.loaded ? lib.liq_attr_create() : nullptr;
}

void liq_attr_destroy(liq_attr* attr) { opened().liq_attr_destroy(attr); }
liq_error liq_set_max_colors(liq_attr* attr, int colors) { return opened().liq_set_max_colors(attr, colors); }
liq_error liq_set_quality(liq_attr* attr, int minimum, int maximum) {
  return opened().liq_set_quality(attr, minimum, maximum);
}
liq_image* liq_image_create_rgba(const liq_attr* attr, const void* bitmap, int width, int height, double gamma) {
  return opened().liq_image_create_rgba(attr, bitmap, width, height, gamma);
}
void liq_image_destroy(liq_image* image) { opened().liq_image_destroy(image); }
liq_error liq_image_quantize(liq_image* const input, liq_attr* const options, liq_result** result) {
  return opened().liq_image_quantize(input, options, result);
}
liq_error liq_set_dithering_level(liq_result* result, float level) {
  return opened().liq_set_dithering_level(result, level);
}
const liq_palette* liq_get_palette(liq_result* result) { return opened().liq_get_palette(result); }
liq_error liq_write_remapped_image(liq_result* result, liq_image* input, void* buffer, size_t size) {
  return opened().liq_write_remapped_image(result, input, buffer, size);
}
void liq_result_destroy(liq_result* result) { opened().liq_result_destroy(result); }

}  // extern "C"
