#pragma once
// The mockup scene: a canvas of a preset size painted with its background, and on it each slot's
// device in zIndex order (shadow first), showing its screenshot fitted into the screen and framed
// by a device frame or a drawn shell.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "core/work_limiter.h"
#include "imaging/source_format.h"
#include "mockup/manager.h"
#include "mockup/raster.h"
#include "mockup/request.h"

namespace velmora::mockup {

struct ResolvedVariantAssets {
  std::string frame_path;
  std::string mask_path;
  MockupVariantEntry variant;
};
using ResolvedAssets = std::map<std::pair<std::string, std::string>, ResolvedVariantAssets>;

struct RenderedMockup {
  // The canvas's share of the image work bound, held until the picture is encoded and gone.
  WorkLimiter::Permit work;
  RgbaImage image;
  std::uint64_t bytes_in = 0;
  imaging::SourceFormat source_format = imaging::SourceFormat::Png;
  std::optional<imaging::Bytes> icc_profile;
};

struct Placement {
  std::uint32_t canvas_width = 0, canvas_height = 0;
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
};

// One device's settings together with the scene-wide ones.
struct EffectiveSlot {
  std::string input;
  MockupDeviceSelection device;
  DeviceSettings settings;
  std::int32_t z_index = 0;
};

Placement place_device(std::uint32_t natural_w, std::uint32_t natural_h, std::uint32_t canvas_w, std::uint32_t canvas_h,
                       const DeviceSettings& settings);

Result<RgbaImage> fit_screenshot(const RgbaImage& shot, std::uint32_t a, std::uint32_t b, MockupScreenFit fit,
                                 const std::string& fill, float pan_x, float pan_y);

Result<RgbaImage> render_screen_window(const RgbaImage& shot, std::uint32_t aw, std::uint32_t ah,
                                       const DeviceSettings& settings, const MockupBackgroundConfig& canvas_background,
                                       std::uint32_t top_inset);

// The slots in drawing order: the request's own, else one made from `input` and the config.
std::vector<EffectiveSlot> scene_slots(const std::string& input, const MockupConfig& config,
                                       const std::optional<std::vector<MockupRenderSlot>>& slots);

Result<RenderedMockup> render_scene_from_inputs(MockupManager& manager, const std::string& input,
                                                const MockupConfig& config,
                                                const std::optional<std::vector<MockupRenderSlot>>& slots,
                                                const ResolvedAssets& assets);

}  // namespace velmora::mockup
