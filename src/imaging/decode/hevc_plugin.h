#pragma once
// Our own HEVC decoder for libheif, over libde265. It differs from the one libheif brings in that
// it refuses a damaged picture instead of handing it on: libde265 leaves the blocks of a damaged
// slice unwritten, often without a warning, and whatever its memory held before showed in the
// picture (and so in outputs), differing from run to run. Every picture libde265 allocates, in
// any decoder of the process, starts as a fixed mark, so unwritten blocks are found, and a picture
// libde265 reported damage in is refused too.

#include <libheif/heif_plugin.h>

namespace velmora::imaging::decode {

// The plugin, or null when libde265 cannot be opened. Its functions use libheif's through
// heif_library(), which must be loaded.
const heif_decoder_plugin* checking_hevc_plugin();

}  // namespace velmora::imaging::decode
