#pragma once
// Our own HEVC decoder for libheif, over libde265. It differs from the one libheif brings in that
// every picture libde265 allocates, in any decoder of the process, starts as zeros: libde265
// leaves the blocks of a damaged slice unwritten, and with its default allocation whatever the
// memory held before showed in the picture (and so in outputs), differing from run to run. It
// also refuses a picture for which libde265 reported damage.

#include <libheif/heif_plugin.h>

namespace velmora::imaging::decode {

// The plugin, or null when libde265 cannot be opened. Its functions use libheif's through
// heif_library(), which must be loaded.
const heif_decoder_plugin* zeroing_hevc_plugin();

}  // namespace velmora::imaging::decode
