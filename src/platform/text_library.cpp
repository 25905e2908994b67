#include "platform/text_library.h"

#include <dlfcn.h>

namespace velmora::platform {

namespace {

// Never closed: GLib's type system and the font caches live as long as the process.
void* open(const char* soname) { return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

}  // namespace

const TextLibrary& text_library() {
  static const TextLibrary library = [] {
    TextLibrary lib;
    void* cairo = open("libcairo.so.2");
    void* pango = open("libpango-1.0.so.0");
    void* pangocairo = open("libpangocairo-1.0.so.0");
    void* gobject = open("libgobject-2.0.so.0");
    void* fontconfig = open("libfontconfig.so.1");
    if (!cairo || !pango || !pangocairo || !gobject || !fontconfig) return lib;
    bool all = true;
#define X(name)                                                         \
  lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(from, #name)); \
  all = all && lib.name != nullptr;
    void* from = cairo;
    VELMORA_CAIRO_FUNCTIONS(X)
    from = pango;
    VELMORA_PANGO_FUNCTIONS(X)
    from = pangocairo;
    VELMORA_PANGOCAIRO_FUNCTIONS(X)
    from = gobject;
    VELMORA_GOBJECT_FUNCTIONS(X)
    from = fontconfig;
    VELMORA_FONTCONFIG_FUNCTIONS(X)
#undef X
    lib.loaded = all;
    return lib;
  }();
  return library;
}

}  // namespace velmora::platform
