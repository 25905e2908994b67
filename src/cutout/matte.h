#pragma once
// Edge refinement: the hard selection turned into a trimap (sure background 0, unknown 128, sure
// foreground 255) whose unknown band follows how busy the image is, and the band handed to the
// matting model, in one pass or in overlapping tiles, its alphas mapped back into the mask.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "imaging/image.h"
#include "models/cached_session.h"

namespace velmora::cutout {

inline constexpr std::string_view kMatteModelId = "cutout-vitmatte-small-distinctions-646-fp16";

std::vector<std::uint8_t> build_trimap(std::span<const std::uint8_t> mask, const imaging::RgbaImage& source,
                                       std::uint32_t width, std::uint32_t height, float band);
// The mean over the window of `radius` around each value, clipped at the borders; rows then columns.
std::vector<float> box_mean(std::span<const float> values, std::uint32_t width, std::uint32_t height,
                            std::uint32_t radius);
// Tile origins along one axis: 1024 long, 896 apart, the last ending at `end`.
std::vector<std::uint32_t> tile_starts(std::uint32_t start, std::uint32_t end);
// A matte alpha in 0..1 as a mask byte: 0 up to 0.04, 255 from 0.97, a ramp between.
std::uint8_t matte_byte(float a);

struct Region {
  std::uint32_t x0, y0, width, height;
};
// The region's alphas (width × height), clamped to 0..1, from the model's one pass over it.
Result<std::vector<float>> run_vitmatte(models::InferenceSession& session, const imaging::RgbaImage& source,
                                        std::span<const std::uint8_t> trimap, const Region& region);

struct Matted {
  std::vector<std::uint8_t> alpha;
  std::string provider;
};
// The mask with the trimap's unknown pixels matted by the model at `matte_model`.
Result<Matted> refine_with_matte(models::CachedSession& slot, const std::filesystem::path& matte_model,
                                 const imaging::RgbaImage& source, std::span<const std::uint8_t> trimap,
                                 std::span<const std::uint8_t> mask);

}  // namespace velmora::cutout
