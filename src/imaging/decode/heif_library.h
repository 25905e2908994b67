#pragma once
// libheif is opened on the first HEIF file instead of being linked (the metadata tool's
// re-encode uses its encoder too): its HEVC decoder builds large
// tables when it is loaded, which every process start would pay for, HEIF or not.

#include <libheif/heif.h>

#include "platform/dynamic_library.h"

namespace velmora::imaging::decode {

#define VELMORA_HEIF_FUNCTIONS(X)                 \
  X(heif_context_alloc)                           \
  X(heif_context_free)                            \
  X(heif_context_get_number_of_top_level_images)  \
  X(heif_context_get_primary_image_handle)        \
  X(heif_context_read_from_memory_without_copy)   \
  X(heif_context_read_from_reader)                \
  X(heif_decode_image)                            \
  X(heif_decoding_options_alloc)                  \
  X(heif_decoding_options_free)                   \
  X(heif_image_get_bits_per_pixel_range)          \
  X(heif_image_get_height)                        \
  X(heif_image_get_plane_readonly)                \
  X(heif_image_get_width)                         \
  X(heif_image_handle_get_color_profile_type)     \
  X(heif_image_handle_get_height)                 \
  X(heif_image_handle_get_luma_bits_per_pixel)    \
  X(heif_image_handle_get_nclx_color_profile)     \
  X(heif_image_handle_get_raw_color_profile)      \
  X(heif_image_handle_get_raw_color_profile_size) \
  X(heif_image_handle_get_width)                  \
  X(heif_image_handle_has_alpha_channel)          \
  X(heif_image_handle_is_premultiplied_alpha)     \
  X(heif_image_handle_release)                    \
  X(heif_image_release)                           \
  X(heif_nclx_color_profile_free)                 \
  X(heif_context_get_encoder_for_format)          \
  X(heif_encoder_release)                         \
  X(heif_encoder_set_lossy_quality)               \
  X(heif_image_create)                            \
  X(heif_image_add_plane)                         \
  X(heif_image_get_plane)                         \
  X(heif_image_set_raw_color_profile)             \
  X(heif_context_encode_image)                    \
  X(heif_context_write)                           \
  X(heif_register_decoder_plugin)

struct HeifLibrary {
  bool loaded = false;
  VELMORA_HEIF_FUNCTIONS(VELMORA_LIBRARY_FUNCTION)
};

// The library's functions; `loaded` is false when it cannot be opened. HEVC pictures are decoded
// by checking_hevc_plugin() where libde265 opens.
const HeifLibrary& heif_library();

}  // namespace velmora::imaging::decode
