/*
 * Reads edit parameters or a crop rectangle from an already parsed JSON value.
 */
#include "gif/request.h"

namespace velmora::gif {

Result<GifEditParams> deserialize_edit_params(const Json& value) { return json::read<GifEditParams>(value); }

Result<GifCropRect> deserialize_crop_rect(const Json& value) { return json::read<GifCropRect>(value); }

}  // namespace velmora::gif
