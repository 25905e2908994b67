#pragma once
// The quick masks of the cutout: the hover preview of the object under the pointer and the
// current selection at a reduced size, both answered as PNG data URLs; and the conversion of the
// decoder's 256 × 256 logits into an 8-bit alpha mask over any view rectangle and size.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "cutout/manager.h"
#include "cutout/request.h"

namespace velmora::cutout {

// 255 at 0.35 and above, 0 at -0.35 and below, a smoothstep between; NaN gives 0.
std::uint8_t logit_alpha(float v);
// ow × oh alpha values sampled from the logits over the view of a width × height image.
std::vector<std::uint8_t> logits_to_alpha(std::span<const float> logits, std::uint32_t width, std::uint32_t height,
                                          const CutoutRect& view, std::uint32_t ow, std::uint32_t oh);
// "data:image/png;base64,..." of the mask as white with the mask as alpha.
Result<std::string> mask_data_url(std::span<const std::uint8_t> mask, std::uint32_t width, std::uint32_t height);
std::string base64(std::span<const std::uint8_t> bytes);

Result<CutoutMaskResult> hover_preview(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                       const CutoutHoverRequest& request);
Result<CutoutMaskResult> predict_fast_mask(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                           const CutoutPredictRequest& request);

}  // namespace velmora::cutout
