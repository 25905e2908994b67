#pragma once
// A library opened on first use instead of being linked: its functions, named in an X-list, sit
// in a table struct that starts with `bool loaded = false;` and has one member per function:
//
//   struct CurlLibrary { bool loaded = false; VELMORA_CURL_FUNCTIONS(VELMORA_LIBRARY_FUNCTION) };
//   static const CurlLibrary library = VELMORA_OPEN_LIBRARY(CurlLibrary, "libcurl.so.4", VELMORA_CURL_FUNCTIONS);
//
// `loaded` is true only when the library opened and every function resolved. Handles are never
// closed: what a library keeps (type systems, caches) lives as long as the process.

#include <dlfcn.h>

namespace velmora::platform {

inline void* open_library(const char* soname) { return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// Sets `slot` to the function `name` of `handle`; answers whether it was there.
template <class Function>
bool resolve_function(void* handle, const char* name, Function*& slot) {
  slot = reinterpret_cast<Function*>(::dlsym(handle, name));
  return slot != nullptr;
}

}  // namespace velmora::platform

#define VELMORA_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;

// One X-list entry resolved from `handle` into `lib`, clearing `all` when it is missing.
#define VELMORA_LIBRARY_RESOLVE(name) all = ::velmora::platform::resolve_function(handle, #name, lib.name) && all;

// The table `Table` with the functions of `LIST` from the library `soname`.
#define VELMORA_OPEN_LIBRARY(Table, soname, LIST)             \
  [] {                                                        \
    Table lib;                                                \
    void* handle = ::velmora::platform::open_library(soname); \
    if (!handle) return lib;                                  \
    bool all = true;                                          \
    LIST(VELMORA_LIBRARY_RESOLVE)                             \
    lib.loaded = all;                                         \
    return lib;                                               \
  }()
