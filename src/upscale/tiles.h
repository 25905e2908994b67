#pragma once
// The tiled super-resolution engine: the image cut into 256-pixel cores with 16 pixels of
// context, each padded tile run through the 4× model on its own and its core pasted into the
// output, so memory beyond the output is bounded by one tile. Colours of transparent pixels are
// filled from their neighbours before inference (the model smears whatever they store into
// their visible neighbours); the alpha plane is resampled apart and put back. The 2× road runs
// the model at 4× and halves every tile.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/cancel.h"
#include "core/result.h"
#include "imaging/image.h"
#include "models/session.h"
#include "upscale/request.h"

namespace velmora::upscale {

inline constexpr std::uint32_t kTileSize = 256;
inline constexpr std::uint32_t kTileOverlap = 16;
inline constexpr std::uint32_t kModelScale = 4;
inline constexpr std::uint64_t kOutputPixelLimit = 100'000'000;

// Half-open rectangles in source pixels: the core delivered to the output and the padded
// rectangle fed to the model (the core grown by the overlap, clamped to the image).
struct TileSpec {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint32_t px0 = 0, py0 = 0, px1 = 0, py1 = 0;
  bool operator==(const TileSpec&) const = default;
};

// Row-major tiles; one tile of the whole image when both sides are at most `tile`.
std::vector<TileSpec> plan_tiles(std::uint32_t width, std::uint32_t height, std::uint32_t tile, std::uint32_t overlap);

// R, G, B of every pixel; with `fill_transparent`, fully transparent pixels within 4 pixels
// (Chebyshev) of a visible one take the mean of their visible 3 × 3 neighbours, ring by ring.
std::vector<std::uint8_t> extract_rgb(const imaging::RgbaImage& image, bool fill_transparent);

// A model output value as a byte: clamped to 0..1, scaled and rounded; NaN gives 0.
std::uint8_t output_byte(float value);

// The padded rectangle (x, y, w, h) of `rgb` (rows of `image_width` pixels) through the model:
// 4w × 4h RGB bytes.
Result<std::vector<std::uint8_t>> infer_tile_rgb(models::InferenceSession& session,
                                                 const std::vector<std::uint8_t>& rgb, std::uint32_t image_width,
                                                 std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h);

// A 4× tile halved with the Lanczos 3 filter: (w ÷ 2) × (h ÷ 2) RGB bytes.
Result<std::vector<std::uint8_t>> downsample_rgb_half(const std::vector<std::uint8_t>& rgb, std::uint32_t width,
                                                      std::uint32_t height);

// The source's alpha resampled to out_width × out_height with the Lanczos 3 filter, written
// straight into the alpha bytes of `out` (an RGBA image of that size), one output row at a time.
Status upscale_alpha_plane(const imaging::RgbaImage& image, imaging::RgbaImage& out);

// Tile progress: (0, total) before the first tile, then (k, total) after tile k.
using TileProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// The output size for `scale`, or the overflow and size-limit texts (`limit_text` names the road).
struct OutputSize {
  std::uint32_t width = 0, height = 0;
};
Result<OutputSize> output_size(std::uint32_t width, std::uint32_t height, UpscaleScale scale,
                               std::string_view limit_text);
inline constexpr std::string_view kSafetyLimitText =
    "upscaled image ({}x{}) exceeds the {} MP safety limit; try 2x instead";
inline constexpr std::string_view kFileLimitText = "upscaled image ({}x{}) exceeds the {} MP limit; try 2x instead";

// The whole image on `session`, which the caller holds exclusively. Stops as cancelled when the
// flag is set before a tile.
Cancellable<imaging::RgbaImage> upscale_with_session(models::InferenceSession& session, const imaging::RgbaImage& image,
                                                     UpscaleScale scale, const CancelFlag& cancel,
                                                     const TileProgress& on_progress);

}  // namespace velmora::upscale
