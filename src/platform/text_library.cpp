/*
 * Opens the five shared libraries and fills one table of functions from them, switching the handle
 * before each list so that names are looked up in their own library.
 */
#include "platform/text_library.h"

namespace velmora::platform {

const TextLibrary& text_library() {
  // Built once, on the first call, under the language's thread-safe static initialisation; a
  // failure is remembered, not retried.
  static const TextLibrary library = [] {
    TextLibrary lib;
    void* cairo = open_library("libcairo.so.2");
    void* pango = open_library("libpango-1.0.so.0");
    void* pangocairo = open_library("libpangocairo-1.0.so.0");
    void* gobject = open_library("libgobject-2.0.so.0");
    void* fontconfig = open_library("libfontconfig.so.1");
    if (!cairo || !pango || !pangocairo || !gobject || !fontconfig) return lib;
    bool all = true;
    void* handle = cairo;
    VELMORA_CAIRO_FUNCTIONS(VELMORA_LIBRARY_RESOLVE)
    handle = pango;
    VELMORA_PANGO_FUNCTIONS(VELMORA_LIBRARY_RESOLVE)
    handle = pangocairo;
    VELMORA_PANGOCAIRO_FUNCTIONS(VELMORA_LIBRARY_RESOLVE)
    handle = gobject;
    VELMORA_GOBJECT_FUNCTIONS(VELMORA_LIBRARY_RESOLVE)
    handle = fontconfig;
    VELMORA_FONTCONFIG_FUNCTIONS(VELMORA_LIBRARY_RESOLVE)
    lib.loaded = all;
    return lib;
  }();
  return library;
}

}  // namespace velmora::platform
