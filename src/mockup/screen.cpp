// Placement of a device on the canvas and the fitting of a screenshot into a screen.
#include <algorithm>
#include <cmath>

#include "imaging/hex_color.h"
#include "mockup/background.h"
#include "mockup/render.h"
#include "mockup/shadow.h"

namespace velmora::mockup {

namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// The average colour of the border samples with alpha of at least 17; black without any.
Rgb8 border_average(const RgbaImage& shot) {
  const std::uint32_t sw = shot.width, sh = shot.height;
  std::uint64_t sum[3] = {0, 0, 0}, count = 0;
  auto add = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &shot.pixels[(static_cast<std::size_t>(y) * sw + x) * 4];
    if (p[3] < 17) return;
    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
    ++count;
  };
  // The step is a 64th of the side and at least 1, so a large screenshot costs little: a width of
  // 1920 is read at every 30th pixel. Corners can be counted twice, which hardly moves the
  // average.
  const std::uint32_t s = std::max(sw / 64, 1u), t = std::max(sh / 64, 1u);
  for (std::uint32_t x = 0; x < sw; x += s) add(x, 0), add(x, sh - 1);
  for (std::uint32_t y = 0; y < sh; y += t) add(0, y), add(sw - 1, y);
  if (count == 0) return {};
  return {std::uint8_t(sum[0] / count), std::uint8_t(sum[1] / count), std::uint8_t(sum[2] / count)};
}

// Surrounding blanks are ignored. The word "auto" is tested before the hex parser sees the text,
// and a failed parse falls back to black instead of failing the render.
Rgb8 contain_fill(const RgbaImage& shot, const std::string& text) {
  std::string t = trimmed(text);
  std::string lower = t;
  // Taking the character as unsigned keeps bytes above 127 from reaching tolower as negative
  // values, for which its behaviour is undefined.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "auto") return border_average(shot);
  auto parsed = imaging::parse_hex_color(t);
  if (!parsed) return {};
  return {parsed->r, parsed->g, parsed->b};
}

std::uint32_t clamp_side(double v, double lo, double hi) {
  return static_cast<std::uint32_t>(std::clamp<double>(static_cast<double>(round_half_away(v)), lo, hi));
}

}  // namespace

// Fits the natural size into the canvas, scales it, then places it by its centre. A device of 1000
// by 2000 on a canvas of 1920 by 1440 at scale 0.8 gets k = 0.72 * 0.8 = 0.576, so 576 by 1152 at
// (672, 144) without offsets.
Placement place_device(std::uint32_t fw, std::uint32_t fh, std::uint32_t W, std::uint32_t H, const DeviceSettings& s) {
  const double scale = std::clamp<double>(s.device_scale, 0.4, 1.3);
  const double nw = std::max(fw, 1u), nh = std::max(fh, 1u);
  const double k = scale * std::min(W / nw, H / nh);
  Placement p{W, H};
  // Each side is clamped by itself, so a very thin device can lose its ratio at the lower limit.
  p.width = clamp_side(nw * k, 16, 8192);
  p.height = clamp_side(nh * k, 16, 8192);
  const double ox = std::clamp<double>(s.offset_x, -0.6, 0.6), oy = std::clamp<double>(s.offset_y, -0.6, 0.6);
  // The position can be negative: at an offset of -0.6 the centre lies a tenth of the canvas
  // outside it. Drawing code must therefore clip.
  p.x = static_cast<std::int32_t>(round_half_away((ox + 0.5) * W - p.width / 2.0));
  p.y = static_cast<std::int32_t>(round_half_away((oy + 0.5) * H - p.height / 2.0));
  return p;
}

Result<RgbaImage> fit_screenshot(const RgbaImage& shot, std::uint32_t a, std::uint32_t b, MockupScreenFit fit,
                                 const std::string& fill, float pan_x, float pan_y) {
  // A zero side becomes 1, which keeps the divisions below defined and the result non-empty.
  a = std::max(a, 1u);
  b = std::max(b, 1u);
  const double sw = std::max(shot.width, 1u), sh = std::max(shot.height, 1u);
  if (fit == MockupScreenFit::Stretch) return resize_rgba(shot, std::nullopt, a, b);
  if (fit == MockupScreenFit::Contain) {
    const Rgb8 c = contain_fill(shot, fill);
    // The buffer starts with undefined contents, so the loop has to write all four bytes of each
    // pixel before anything is blended over it.
    RgbaImage out = RgbaImage::uninitialised(a, b);
    for (std::size_t i = 0; i < out.pixels.size(); i += 4)
      out.pixels[i] = c.r, out.pixels[i + 1] = c.g, out.pixels[i + 2] = c.b, out.pixels[i + 3] = 255;
    const double k = std::min(a / sw, b / sh);
    // At least 1 keeps an extreme ratio from vanishing, and at most a keeps the unsigned a - w2
    // below from wrapping. A shot of 1000 by 500 in a screen of 400 by 400 becomes 400 by 200,
    // placed at (0, 100).
    const auto w2 = std::min<std::uint32_t>(a, std::max<std::int64_t>(round_half_away(k * sw), 1));
    const auto h2 = std::min<std::uint32_t>(b, std::max<std::int64_t>(round_half_away(k * sh), 1));
    auto scaled = TRY(resize_rgba(shot, std::nullopt, w2, h2));
    blend_over(out, scaled, (a - w2) / 2, (b - h2) / 2);
    return out;
  }
  // Cover (window is drawn by render_screen_window).
  const double target = static_cast<double>(a) / b;
  double cw, ch;
  // Takes the largest part of the shot that has the screen's ratio, cutting only the side that is
  // too long. A shot of 1600 by 900 for a square screen keeps 900 by 900, leaving 700 of slack, so
  // pan -1, 0 and 1 start the crop at 0, 350 and 700.
  if (sw / sh > target) cw = target * sh, ch = sh;
  else cw = sw, ch = sw / target;
  const double slack_x = std::max(sw - cw, 0.0), slack_y = std::max(sh - ch, 0.0);
  const double px = std::clamp<double>(pan_x, -1, 1), py = std::clamp<double>(pan_y, -1, 1);
  // The second clamp keeps rounding errors from pushing the source box over the edge of the shot.
  const double ox = std::clamp((px + 1) * slack_x / 2, 0.0, slack_x);
  const double oy = std::clamp((py + 1) * slack_y / 2, 0.0, slack_y);
  return resize_rgba(shot, imaging::SourceBox{ox, oy, cw, ch}, a, b);
}

// Paints the backdrop, then the window's shadow, then the window with its corners cut. With no
// inset, a square shot of 1000 in a screen of 1000 by 2000 at scale 0.86 becomes 860 by 860 at
// (70, 570).
Result<RgbaImage> render_screen_window(const RgbaImage& shot, std::uint32_t aw, std::uint32_t ah,
                                       const DeviceSettings& s, const MockupBackgroundConfig& canvas_background,
                                       std::uint32_t inset) {
  const MockupBackgroundConfig* backdrop_config = nullptr;
  // Declared at function scope because backdrop_config may point to it until the backdrop is
  // painted.
  MockupBackgroundConfig builtin = default_screen_background();
  if (s.screen_bg_source == MockupScreenBgSource::MatchCanvas && canvas_background.mode != MockupBackgroundMode::Transparent)
    backdrop_config = &canvas_background;
  else if (s.screen_background.mode != MockupBackgroundMode::Transparent)
    backdrop_config = &s.screen_background;
  else
    backdrop_config = &builtin;
  RgbaImage backdrop = TRY(paint_background(aw, ah, *backdrop_config));

  const double n = s.screen_avoid_notch ? std::min(inset, ah / 4) : 0;
  const double AW = std::max(aw, 1u), AH = std::max(ah - n, 1.0);
  const double sw = std::max(shot.width, 1u), sh = std::max(shot.height, 1u);
  const double k = std::min(AW / sw, AH / sh);
  const double ws = std::clamp<double>(s.screen_window_scale, 0.4, 1.0);
  const auto ww = static_cast<std::uint32_t>(std::min<double>(AW, std::max<std::int64_t>(round_half_away(sw * k * ws), 1)));
  const auto wh = static_cast<std::uint32_t>(std::min<double>(AH, std::max<std::int64_t>(round_half_away(sh * k * ws), 1)));
  const auto x = round_half_away(std::max(AW - ww, 0.0) * 0.5 * (std::clamp<double>(s.screen_pan_x, -1, 1) + 1));
  // The vertical pan moves within the area below the notch, so -1 puts the window at n and not at
  // the screen's top.
  const auto y = round_half_away(n + std::max(AH - wh, 0.0) * 0.5 * (std::clamp<double>(s.screen_pan_y, -1, 1) + 1));
  const double r = std::min(std::clamp<double>(s.screen_window_radius, 0, 24) * std::max(aw, ah) / 1920.0,
                            std::min(ww, wh) / 2.0);
  // Must come before the window is blended, or the shadow would darken the screenshot itself.
  if (s.screen_window_shadow) draw_rect_shadow(backdrop, x, y, ww, wh, kWindowShadow, r, 0);

  RgbaImage window = TRY(resize_rgba(shot, std::nullopt, ww, wh));
  if (r > 0.25) {
    const double hx = ww / 2.0, hy = wh / 2.0, rr = std::min({r, hx, hy});
    for (std::uint32_t py = 0; py < wh; ++py) {
      const double cy = py + 0.5 - hy;
      // Only pixels close to both a horizontal and a vertical edge are reshaped. The straight
      // edges between the corners keep their full alpha and stay crisp.
      if (!(std::abs(cy) > hy - rr - 1.5)) continue;
      for (std::uint32_t px = 0; px < ww; ++px) {
        const double cx = px + 0.5 - hx;
        if (!(std::abs(cx) > hx - rr - 1.5)) continue;
        const double d = rounded_rect_distance(cx, cy, hx, hy, rr);
        std::uint8_t& alpha = window.pixels[(static_cast<std::size_t>(py) * ww + px) * 4 + 3];
        if (d <= -1) continue;
        if (d >= 1) alpha = 0;
        else alpha = clamp_u8(alpha * (1 - smoothstep(clamp01((d + 0.75) / 1.5))));
      }
    }
  }
  blend_over(backdrop, window, x, y);
  return backdrop;
}

}  // namespace velmora::mockup
