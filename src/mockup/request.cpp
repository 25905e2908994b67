/*
 * Supplies the built-in backgrounds that the request records take as member defaults, and turns a
 * canvas preset into pixel dimensions.
 */
#include "mockup/request.h"

namespace velmora::mockup {

MockupBackgroundConfig default_canvas_background() {
  MockupBackgroundConfig c;
  c.preset_id = "gradient-vivid";
  return c;
}

MockupBackgroundConfig default_screen_background() {
  MockupBackgroundConfig c;
  c.preset_id = "cosmic-aurora";
  c.solid_color = "#1F2937";
  c.gradient_from = "#1E1B4B";
  c.gradient_to = "#312E81";
  return c;
}

CanvasSize canvas_size(MockupCanvasPreset preset, std::uint8_t export_scale) {
  // Indexed by the enumerator's value, so the rows must keep the order of MockupCanvasPreset: R4x3
  // is 4 and picks 1920 by 1440.
  static constexpr CanvasSize kSizes[] = {{1920, 1080}, {1080, 1920}, {1920, 1280}, {1280, 1920}, {1920, 1440},
                                          {1440, 1920}, {1920, 1536}, {1536, 1920}, {1920, 1920}};
  CanvasSize size = kSizes[static_cast<std::size_t>(preset)];
  if (export_scale >= 2) size = {size.width * 2, size.height * 2};
  return size;
}

}  // namespace velmora::mockup
