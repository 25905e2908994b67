#include "imaging/decode/heif_library.h"

#include <dlfcn.h>

#include "imaging/decode/hevc_plugin.h"

namespace velmora::imaging::decode {

const HeifLibrary& heif_library() {
  static const HeifLibrary library = [] {
    HeifLibrary lib;
    void* handle = ::dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return lib;
    bool all = true;
#define X(name)                                                           \
  lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  all = all && lib.name != nullptr;
    VELMORA_HEIF_FUNCTIONS(X)
#undef X
    lib.loaded = all;
    return lib;
  }();
  static const bool registered = [] {
    if (!library.loaded) return false;
    const heif_decoder_plugin* hevc = zeroing_hevc_plugin();
    return hevc && library.heif_register_decoder_plugin(hevc).code == heif_error_Ok;
  }();
  (void)registered;
  return library;
}

}  // namespace velmora::imaging::decode
