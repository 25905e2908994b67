#pragma once
// Procedural devices: drawn browser windows (Safari-like, Chrome-like, minimal; light and dark)
// with their bar, window buttons, address field and text, and the plain card; the corner and
// border pass every shell ends with.

#include <cstdint>
#include <string>

#include "mockup/raster.h"
#include "mockup/request.h"

namespace velmora::mockup {

inline bool is_dark_shell(BrowserShellVariant shell) {
  return shell != BrowserShellVariant::CardPlain && static_cast<int>(shell) % 2 == 1;
}

// The bar's height before scaling, from the screenshot's width (0 for the card).
std::uint32_t shell_bar_height(BrowserShellVariant shell, std::uint32_t screenshot_width);
Rgb8 shell_base_colour(BrowserShellVariant shell);

// The bar of shells other than the card, drawn over the top bh rows of the device image.
void draw_shell_bar(RgbaImage& device, const ProceduralDevice& selection, double bh);

// The address text in the system UI font, centred at (cx, cy) and cut at max_width.
void draw_bar_text(RgbaImage& device, const std::string& text, double size, double cx, double cy, double max_width,
                   Rgb8 colour);

// Rounds the corners and draws the hairline border.
void corner_and_border_pass(RgbaImage& device, BrowserShellVariant shell, double radius, bool show_border);

}  // namespace velmora::mockup
