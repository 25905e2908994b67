/*
 * Opens libheif once per process and registers the checking HEVC decoder before any caller gets
 * the function table.
 */
#include "imaging/decode/heif_library.h"

#include "imaging/decode/hevc_plugin.h"

namespace velmora::imaging::decode {

const HeifLibrary& heif_library() {
  static const HeifLibrary library = VELMORA_OPEN_LIBRARY(HeifLibrary, "libheif.so.1", VELMORA_HEIF_FUNCTIONS);
  // A failed registration is ignored: the library is still returned.
  static const bool registered = [] {
    if (!library.loaded) return false;
    const heif_decoder_plugin* hevc = checking_hevc_plugin();
    return hevc && library.heif_register_decoder_plugin(hevc).code == heif_error_Ok;
  }();
  (void)registered;
  return library;
}

}  // namespace velmora::imaging::decode
