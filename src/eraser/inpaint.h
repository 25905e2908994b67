#pragma once
// One planned region inpainted into the working copy: its crop cut out, made square by
// mirroring, brought to the model's 512 × 512 with the grown mask, the model's answer brought back
// and blended in with a feathered weight. Only R, G, B inside the crop are written; alpha never.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/result.h"
#include "eraser/plan.h"
#include "imaging/image.h"
#include "imaging/resample.h"
#include "models/session.h"

namespace velmora::eraser {

inline constexpr std::uint32_t kModelSide = 512;
inline constexpr std::size_t kModelPixels = std::size_t{kModelSide} * kModelSide;

// 512 × 512 packed RGB and a 512 × 512 mask (nonzero = fill) → 512 × 512 packed RGB.
using InferenceStep =
    std::function<Result<std::vector<std::uint8_t>>(std::span<const std::uint8_t>, std::span<const std::uint8_t>)>;

Status inpaint_region(imaging::RgbaImage& working, std::span<const std::uint8_t> mask, const EraseRegion& region,
                      const InferenceStep& infer);

// One pass of the inpainting model; inputs matched by name ignoring case, else by position.
Result<std::vector<std::uint8_t>> run_lama(models::InferenceSession& session, std::span<const std::uint8_t> picture,
                                           std::span<const std::uint8_t> mask);

std::vector<std::uint8_t> dilate_mask(std::span<const std::uint8_t> mask, std::uint32_t w, std::uint32_t h,
                                      std::uint32_t r);
std::vector<float> box_blur(std::span<const float> plane, std::uint32_t w, std::uint32_t h, std::uint32_t r);
Result<std::vector<std::uint8_t>> resize_rgb(std::span<const std::uint8_t> rgb, std::uint32_t sw, std::uint32_t sh,
                                             std::uint32_t dw, std::uint32_t dh, imaging::ResampleKernel kernel);

}  // namespace velmora::eraser
