#pragma once
// One background-removal inference: the source made opaque over white and stretched to the
// model's 1024 × 1024 input, normalised into a planar float tensor, the first output's logits
// turned into an 8-bit mask, the mask brought back to the source size and applied as alpha.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "core/result.h"
#include "imaging/image.h"
#include "models/session.h"

namespace velmora::removebg {

inline constexpr std::uint32_t kModelSide = 1024;
inline constexpr std::size_t kPlane = std::size_t{kModelSide} * kModelSide;

// CPU provider without its memory arena, no memory patterns, layout-level graph optimisation.
Result<models::InferenceSession> build_session(Ort::Env& env, const std::filesystem::path& model);

// The planar [1, 3, 1024, 1024] input: flattened over white when any pixel is not opaque,
// stretched with the bilinear filter unless already 1024 × 1024, then normalised per channel.
Result<std::vector<float>> prepare_input(const imaging::RgbaImage& image);

// One mask byte per logit: the sigmoid scaled to 0..255, rounded half up.
void sigmoid_to_alpha(std::span<const float> logits, std::span<std::uint8_t> mask);
std::uint8_t sigmoid_byte(float logit);

// The 1024 × 1024 mask stretched to width × height with the bilinear filter (copied as it is at
// 1024 × 1024).
Result<std::vector<std::uint8_t>> resize_mask_to_source(std::span<const std::uint8_t> mask, std::uint32_t width,
                                                        std::uint32_t height);

// The source's own colours with alpha (source alpha × mask + 127) / 255; a pixel whose alpha
// comes to 0 is (0, 0, 0, 0).
imaging::RgbaImage apply_alpha_mask(const imaging::RgbaImage& image, std::span<const std::uint8_t> mask);

// The whole inference on `session`, which the caller holds exclusively.
Result<imaging::RgbaImage> run_birefnet(models::InferenceSession& session, const imaging::RgbaImage& image);

}  // namespace velmora::removebg
